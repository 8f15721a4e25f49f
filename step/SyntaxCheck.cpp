#include "SyntaxCheck.hpp"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace VKR {
namespace STEPExtensionData {
namespace STEP {
namespace detail {
namespace {

// Deeper nesting of lists and typed parameters than any real file uses is refused, which also
// bounds the recursion here.
constexpr int kMaxDepth = 100;
// OCCT reads instance numbers into an int; a larger one wraps around or crashes its loader.
constexpr long long kMaxInstance = 2147483647;

enum class Kind {
  kEnd,
  kKeyword,
  kInstance,
  kNumber,
  kString,
  kEnum,
  kBinary,
  kDollar,
  kStar,
  kOpen,
  kClose,
  kComma,
  kSemicolon,
  kEquals,
  kBad,
};

struct Token {
  Kind kind = Kind::kEnd;
  const char* begin = nullptr;
  const char* end = nullptr;
  int line = 1;
};

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F'); }

class Checker {
public:
  Checker(const char* data, std::size_t size) : m_p(data), m_end(data + size) { Advance(); }

  std::optional<std::string> Run() {
    if (!Word("ISO-10303-21") || !Expect(Kind::kSemicolon, "';'")) return m_error;
    if (!Word("HEADER") || !Expect(Kind::kSemicolon, "';'")) return m_error;
    while (m_token.kind == Kind::kKeyword && !Is("ENDSEC")) {
      if (!Record(0) || !Expect(Kind::kSemicolon, "';' after a header entity")) return m_error;
    }
    if (!Word("ENDSEC") || !Expect(Kind::kSemicolon, "';'")) return m_error;
    if (!Is("DATA")) return Fail("DATA");
    while (Is("DATA")) {
      Advance();
      if (m_token.kind == Kind::kOpen && !List(0)) return m_error;
      if (!Expect(Kind::kSemicolon, "';' after DATA")) return m_error;
      while (m_token.kind == Kind::kInstance) {
        // OCCT keeps instance numbers as ints and one instance per number.
        if (!m_defined.insert(m_number).second) return Fail("each instance number defined once");
        Advance();
        if (!Expect(Kind::kEquals, "'=' after an instance name")) return m_error;
        if (m_token.kind == Kind::kOpen) {
          Advance();
          if (m_token.kind == Kind::kClose) return Fail("a record in a complex instance");
          while (m_token.kind != Kind::kClose) {
            if (!Record(1)) return m_error;
          }
          Advance();
        } else if (!Record(0)) {
          return m_error;
        }
        if (!Expect(Kind::kSemicolon, "';' after an instance")) return m_error;
      }
      if (!Word("ENDSEC") || !Expect(Kind::kSemicolon, "';'")) return m_error;
    }
    if (!Word("END-ISO-10303-21") || !Expect(Kind::kSemicolon, "';'")) return m_error;
    if (m_token.kind != Kind::kEnd) return Fail("the end of the file after END-ISO-10303-21;");
    return std::nullopt;
  }

private:
  std::optional<std::string> Fail(const char* expected) {
    if (!m_error) {
      std::string found;
      if (m_token.kind == Kind::kEnd) found = "the end of the file";
      else if (m_token.kind == Kind::kBad) found = m_bad;
      else found = "'" + std::string(m_token.begin, std::min<std::size_t>(m_token.end - m_token.begin, 40)) + "'";
      m_error = "Part 21 syntax error at line " + std::to_string(m_token.line) + ": expected " + expected +
                ", found " + found;
    }
    return m_error;
  }

  bool Is(const char* word) const {
    const std::size_t length = std::strlen(word);
    return m_token.kind == Kind::kKeyword && static_cast<std::size_t>(m_token.end - m_token.begin) == length &&
           std::memcmp(m_token.begin, word, length) == 0;
  }

  bool Word(const char* word) {
    if (!Is(word)) {
      Fail(word);
      return false;
    }
    Advance();
    return true;
  }

  bool Expect(Kind kind, const char* what) {
    if (m_token.kind != kind) {
      Fail(what);
      return false;
    }
    Advance();
    return true;
  }

  // KEYWORD ( [parameters] )
  bool Record(int depth) {
    if (m_token.kind != Kind::kKeyword) {
      Fail("an entity name");
      return false;
    }
    Advance();
    if (m_token.kind != Kind::kOpen) {
      Fail("'(' after an entity name");
      return false;
    }
    return List(depth);
  }

  // ( [parameter {, parameter}] ), at the opening parenthesis.
  bool List(int depth) {
    if (depth > kMaxDepth) {
      Fail("less deeply nested parameters");
      return false;
    }
    Advance();
    if (m_token.kind == Kind::kClose) {
      Advance();
      return true;
    }
    for (;;) {
      if (!Parameter(depth + 1)) return false;
      if (m_token.kind == Kind::kComma) {
        Advance();
        continue;
      }
      return Expect(Kind::kClose, "',' or ')' after a parameter");
    }
  }

  bool Parameter(int depth) {
    switch (m_token.kind) {
      case Kind::kInstance:
      case Kind::kNumber:
      case Kind::kString:
      case Kind::kEnum:
      case Kind::kBinary:
      case Kind::kDollar:
      case Kind::kStar:
        Advance();
        return true;
      case Kind::kOpen:
        return List(depth);
      case Kind::kKeyword: {
        // A typed parameter: KEYWORD ( parameter )
        Advance();
        if (m_token.kind != Kind::kOpen) {
          Fail("'(' after a type name");
          return false;
        }
        if (depth > kMaxDepth) {
          Fail("less deeply nested parameters");
          return false;
        }
        Advance();
        if (!Parameter(depth + 1)) return false;
        return Expect(Kind::kClose, "')' after a typed parameter");
      }
      default:
        Fail("a parameter");
        return false;
    }
  }

  void SkipBlanks() {
    while (m_p < m_end) {
      const char c = *m_p;
      if (c == '\n') {
        ++m_line;
        ++m_p;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f') {
        ++m_p;
      } else if (c == '/' && m_p + 1 < m_end && m_p[1] == '*') {
        const char* p = m_p + 2;
        int line = m_line;
        while (p + 1 < m_end && !(p[0] == '*' && p[1] == '/')) {
          if (*p == '\n') ++line;
          ++p;
        }
        if (p + 1 >= m_end) {
          m_unterminatedComment = true;
          m_p = m_end;
          return;
        }
        m_line = line;
        m_p = p + 2;
      } else {
        return;
      }
    }
  }

  void Bad(const char* what) {
    m_token.kind = Kind::kBad;
    m_bad = what;
    m_p = m_end;  // nothing after a lexical error is read
  }

  void Advance() {
    SkipBlanks();
    m_token = Token{Kind::kEnd, m_p, m_p, m_line};
    if (m_unterminatedComment) return Bad("an unterminated comment");
    if (m_p >= m_end) return;
    const char c = *m_p;
    const char* p = m_p;
    auto single = [&](Kind kind) {
      m_token.kind = kind;
      m_token.end = ++m_p;
    };
    switch (c) {
      case '(': return single(Kind::kOpen);
      case ')': return single(Kind::kClose);
      case ',': return single(Kind::kComma);
      case ';': return single(Kind::kSemicolon);
      case '=': return single(Kind::kEquals);
      case '$': return single(Kind::kDollar);
      case '*': return single(Kind::kStar);
      default: break;
    }
    if (IsLetter(c) || c == '!') {
      ++p;
      while (p < m_end && (IsLetter(*p) || IsDigit(*p) || *p == '-')) ++p;
      m_token.kind = Kind::kKeyword;
    } else if (c == '#') {
      ++p;
      if (p >= m_end || !IsDigit(*p)) return Bad("an instance name without digits");
      long long number = 0;
      while (p < m_end && IsDigit(*p)) {
        number = number * 10 + (*p - '0');
        if (number > kMaxInstance) return Bad("an instance number above 2147483647");
        ++p;
      }
      m_number = number;
      m_token.kind = Kind::kInstance;
    } else if (IsDigit(c) || c == '+' || c == '-') {
      if (c == '+' || c == '-') ++p;
      if (p >= m_end || !IsDigit(*p)) return Bad("a sign without digits");
      while (p < m_end && IsDigit(*p)) ++p;
      if (p < m_end && *p == '.') {
        ++p;
        while (p < m_end && IsDigit(*p)) ++p;
      }
      if (p < m_end && (*p == 'E' || *p == 'e')) {
        ++p;
        if (p < m_end && (*p == '+' || *p == '-')) ++p;
        if (p >= m_end || !IsDigit(*p)) return Bad("an exponent without digits");
        while (p < m_end && IsDigit(*p)) ++p;
      }
      m_token.kind = Kind::kNumber;
    } else if (c == '\'') {
      ++p;
      int line = m_line;
      for (;;) {
        if (p >= m_end) return Bad("an unterminated string");
        if (*p == '\'') {
          if (p + 1 < m_end && p[1] == '\'') {
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        if (*p == '\n') ++line;
        ++p;
      }
      m_line = line;
      m_token.kind = Kind::kString;
    } else if (c == '.') {
      ++p;
      while (p < m_end && (IsLetter(*p) || IsDigit(*p))) ++p;
      if (p >= m_end || *p != '.' || p == m_p + 1) return Bad("a malformed enumeration");
      ++p;
      m_token.kind = Kind::kEnum;
    } else if (c == '"') {
      ++p;
      if (p >= m_end || *p < '0' || *p > '3') return Bad("a malformed binary");
      ++p;
      while (p < m_end && IsHex(*p)) ++p;
      if (p >= m_end || *p != '"') return Bad("a malformed binary");
      ++p;
      m_token.kind = Kind::kBinary;
    } else {
      return Bad("an unexpected character");
    }
    m_token.end = p;
    m_p = p;
  }

  const char* m_p;
  const char* m_end;
  int m_line = 1;
  bool m_unterminatedComment = false;
  long long m_number = 0;  // of the last instance name read
  std::unordered_set<long long> m_defined;
  Token m_token;
  std::string m_bad;
  std::optional<std::string> m_error;
};

}  // namespace

std::optional<std::string> Part21SyntaxError(const char* data, std::size_t size) {
  return Checker(data, size).Run();
}

}  // namespace detail
}  // namespace STEP
}  // namespace STEPExtensionData
}  // namespace VKR
