// Hosts load and save records on several threads at once. Every thread below works on records
// of its own, of both kinds: it loads a data string (placing the record with the content's
// transform and unit, or not), saves it and keeps the text. The threads are started before any
// record exists in the process and begin together, so that the first use of each record class
// happens on many threads at the same moment. The texts are compared with the fixtures once
// all threads have finished.
//
// The first test must stay the first of this binary and nothing in it may make a record before
// the threads start: the binary is meant to begin cold.

#include <gtest/gtest.h>

#include <atomic>
#include <boost/archive/archive_exception.hpp>
#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "STEPExtensionData/UDAExtensionData.hpp"
#include "STEPExtensionData/ValidationPropertiesExtensionData.hpp"
#include "support/Exercise.hpp"
#include "support/TestSupport.hpp"

using namespace VKR;
using namespace VKR::STEPExtensionData;

namespace {

constexpr int kThreads = 16;
constexpr int kRounds = 20;

enum class Kind { kValidation, kUda };

// One load and save. An empty expected text means the input must be refused.
struct Job {
  const char* name;
  Kind kind;
  std::string input;
  bool place;  // Init with the transform flag, the content placed by Placement() in centimetres
  std::string expected;
};

// Scale 2 about the origin, then move by (10, 20, 30): every value stays an exact double.
Matrix3d Placement() { return Matrix3d(Transf::Translation(10, 20, 30) * Transf::Scale(2)); }

std::string WithoutLastToken(const std::string& text) {
  return text.substr(0, text.find_last_of(' '));
}

// Runs one job on a new record and returns what it produced: the saved text, "refused", or the
// message of any other exception.
template <class Record>
std::string RunOn(const Job& job) {
  Record record;
  ExtensionDataContent content = stepext_test::MakeContent(record, job.input, kUnitCentimeter);
  if (job.place) content.SetTransform(Placement());
  try {
    record.Init(content, job.place);
  } catch (const boost::archive::archive_exception&) {
    stepext_test::Exercise(record);
    return "refused";
  } catch (const std::exception& error) {
    return std::string("unexpected exception: ") + error.what();
  }
  stepext_test::Exercise(record);
  return stepext_test::SaveText(record);
}

std::string RunJob(const Job& job) {
  return job.kind == Kind::kValidation ? RunOn<ValidationPropertiesExtensionData>(job)
                                       : RunOn<UDAExtensionData>(job);
}

std::vector<Job> Jobs() {
  const std::string validation = stepext_test::ReadFixture("validation_all_classes.txt");
  const std::string placed = stepext_test::ReadFixture("validation_all_classes_placed.txt");
  const std::string uda = stepext_test::ReadFixture("uda_all_types.txt");
  return {
      {"validation as written", Kind::kValidation, validation, false, validation},
      {"validation placed", Kind::kValidation, validation, true, placed},
      // Attribute groups have nothing to move or re-tag.
      {"uda placed", Kind::kUda, uda, true, uda},
      {"uda as written", Kind::kUda, uda, false, uda},
      {"validation truncated", Kind::kValidation, WithoutLastToken(validation), true, ""},
      {"uda truncated", Kind::kUda, WithoutLastToken(uda), false, ""},
  };
}

// Starts kThreads threads that wait for each other, then call body(thread index).
template <class Body>
void RunTogether(Body body) {
  std::atomic<int> waiting{kThreads};
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&waiting, &body, t] {
      waiting.fetch_sub(1);
      while (waiting.load() > 0) std::this_thread::yield();
      body(t);
    });
  }
  for (std::thread& thread : threads) thread.join();
}

std::string Expected(const Job& job) { return job.expected.empty() ? "refused" : job.expected; }

TEST(Concurrency, DistinctRecordsOnManyThreadsFromAColdStart) {
  const std::vector<Job> jobs = Jobs();
  // results[thread][round * jobs + job]
  std::vector<std::vector<std::string>> results(kThreads);
  RunTogether([&](int t) {
    std::vector<std::string>& mine = results[static_cast<std::size_t>(t)];
    for (int round = 0; round < kRounds; ++round) {
      // Each thread starts at another job, so that the first uses of the classes collide.
      for (std::size_t k = 0; k < jobs.size(); ++k) {
        mine.push_back(RunJob(jobs[(k + static_cast<std::size_t>(t)) % jobs.size()]));
      }
    }
  });
  for (int t = 0; t < kThreads; ++t) {
    const std::vector<std::string>& mine = results[static_cast<std::size_t>(t)];
    ASSERT_EQ(mine.size(), jobs.size() * kRounds);
    for (std::size_t i = 0; i < mine.size(); ++i) {
      const Job& job = jobs[(i % jobs.size() + static_cast<std::size_t>(t)) % jobs.size()];
      EXPECT_EQ(mine[i], Expected(job)) << job.name << ", thread " << t << ", round "
                                        << i / jobs.size();
    }
  }
}

// Saving and reading only: one record of each kind, shared by every thread.
TEST(Concurrency, OneRecordSavedOnManyThreads) {
  const std::string validationText = stepext_test::ReadFixture("validation_all_classes.txt");
  const std::string udaText = stepext_test::ReadFixture("uda_all_types.txt");
  ValidationPropertiesExtensionData validation;
  UDAExtensionData uda;
  stepext_test::LoadText(validation, validationText);
  stepext_test::LoadText(uda, udaText);
  std::vector<std::vector<std::string>> results(kThreads);
  RunTogether([&](int t) {
    std::vector<std::string>& mine = results[static_cast<std::size_t>(t)];
    for (int round = 0; round < kRounds; ++round) {
      stepext_test::Exercise(validation);
      stepext_test::Exercise(uda);
      mine.push_back(stepext_test::SaveText(validation));
      mine.push_back(stepext_test::SaveText(uda));
    }
  });
  for (int t = 0; t < kThreads; ++t) {
    const std::vector<std::string>& mine = results[static_cast<std::size_t>(t)];
    ASSERT_EQ(mine.size(), 2u * kRounds);
    for (std::size_t i = 0; i < mine.size(); ++i) {
      EXPECT_EQ(mine[i], i % 2 == 0 ? validationText : udaText) << "thread " << t;
    }
  }
}

}  // namespace
