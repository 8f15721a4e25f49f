#pragma once
// The library's list type: a std::vector and nothing more, archived as that vector.

#include <vector>

namespace VKR {
namespace STEPExtensionData {

template <class T>
class Vector : public std::vector<T> {
public:
  using std::vector<T>::vector;
};

}  // namespace STEPExtensionData
}  // namespace VKR
