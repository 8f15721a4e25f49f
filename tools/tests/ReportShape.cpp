// Reads a report of extdata back and checks its shape: report_shape FORMAT FILE ROWS FAILURES.
// json: the rows (of "rows", of every target's "rows", or of "files" or "pairs") all have the same
// keys; csv: every record has as many fields as the header, quoted fields included; jsonl: every
// line is one JSON value. ROWS is the number of rows (records, lines) expected and FAILURES the
// number whose "ok" is false (or whose "result" is not "ok"). Exit status 0 when all holds.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

bool Failed(const Json& row) {
  if (row.contains("ok")) return !row["ok"].get<bool>();
  return row.at("result").get<std::string>() != "ok";
}

int Check(std::size_t rows, std::size_t failures, std::size_t wantRows, std::size_t wantFailures) {
  if (rows != wantRows || failures != wantFailures) {
    std::cerr << "report_shape: " << rows << " rows and " << failures << " failures, expected "
              << wantRows << " and " << wantFailures << "\n";
    return 1;
  }
  return 0;
}

std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  bool quoted = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (quoted) {
      if (c == '"' && at + 1 < text.size() && text[at + 1] == '"') {
        field.push_back('"');
        ++at;
      } else if (c == '"') {
        quoted = false;
      } else {
        field.push_back(c);
      }
    } else if (c == '"' && field.empty()) {
      quoted = true;
    } else if (c == ',') {
      record.push_back(field);
      field.clear();
    } else if (c == '\n') {
      record.push_back(field);
      field.clear();
      records.push_back(record);
      record.clear();
    } else {
      field.push_back(c);
    }
  }
  if (quoted) throw std::runtime_error("a quoted field runs to the end");
  if (!field.empty() || !record.empty()) throw std::runtime_error("the last record has no line feed");
  return records;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: report_shape json|jsonl|csv FILE ROWS FAILURES\n";
    return 2;
  }
  const std::string format = argv[1];
  std::ifstream file(argv[2], std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t wantRows = std::stoul(argv[3]);
  const std::size_t wantFailures = std::stoul(argv[4]);
  try {
    if (format == "csv") {
      const auto records = ParseCsv(text);
      if (records.empty()) throw std::runtime_error("no header");
      const auto& header = records.front();
      std::size_t okColumn = header.size();
      for (std::size_t i = 0; i < header.size(); ++i)
        if (header[i] == "ok" || header[i] == "result") okColumn = i;
      std::size_t failures = 0;
      for (std::size_t r = 1; r < records.size(); ++r) {
        if (records[r].size() != header.size())
          throw std::runtime_error("record " + std::to_string(r) + " has " +
                                   std::to_string(records[r].size()) + " fields, the header " +
                                   std::to_string(header.size()));
        if (okColumn < header.size() && records[r][okColumn] != "true" &&
            records[r][okColumn] != "ok")
          ++failures;
      }
      return Check(records.size() - 1, failures, wantRows, wantFailures);
    }
    if (format == "jsonl") {
      std::size_t lines = 0;
      std::size_t failures = 0;
      std::size_t start = 0;
      while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) throw std::runtime_error("the last line has no line feed");
        const Json value = Json::parse(text.substr(start, end - start));
        if (value.contains("error")) ++failures;
        ++lines;
        start = end + 1;
      }
      return Check(lines, failures, wantRows, wantFailures);
    }
    const Json report = Json::parse(text);
    std::vector<const Json*> rows;
    for (const char* list : {"rows", "files", "pairs"})
      if (report.contains(list))
        for (const Json& row : report[list]) rows.push_back(&row);
    if (report.contains("targets"))
      for (const Json& target : report["targets"])
        for (const Json& row : target.at("rows")) rows.push_back(&row);
    std::set<std::vector<std::string>> shapes;
    std::size_t failures = 0;
    for (const Json* row : rows) {
      std::vector<std::string> keys;
      for (const auto& item : row->items()) keys.push_back(item.key());
      shapes.insert(keys);
      if (Failed(*row)) ++failures;
    }
    if (shapes.size() > 1) throw std::runtime_error("rows with different keys");
    return Check(rows.size(), failures, wantRows, wantFailures);
  } catch (const std::exception& error) {
    std::cerr << "report_shape: " << error.what() << "\n";
    return 1;
  }
}
