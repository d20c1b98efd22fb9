// SPDX-License-Identifier: MIT
// quillon-report: the report of one or more watch program descriptors on the command line, made by
// the same core as the window's, as successive loads of one session.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/Session.h"
#include "analysis/wristapp/Database.h"
#include "cli/AnalyseFile.h"
#include "cli/Compare.h"
#include "cli/JsonLines.h"
#include "io/Error.h"
#include "io/Output.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// --help fits 80 columns: option names in the first 24, their descriptions wrapped beside them.
constexpr std::size_t kHelpWidth = 80;
constexpr std::size_t kHelpColumn = 24;

// The text with its words wrapped into lines of at most `width` characters (a longer word keeps a
// line to itself); its own line breaks stay, and a number stays with the word after it.
std::string Wrap(const std::string& text, std::size_t width) {
  std::string wrapped;
  std::istringstream paragraphs(text);
  for (std::string paragraph; std::getline(paragraphs, paragraph);) {
    if (!wrapped.empty()) wrapped += '\n';
    std::istringstream words(paragraph);
    std::size_t lineLength = 0;
    for (std::string word; words >> word;) {
      std::string next;
      if (word.find_first_not_of("0123456789") == std::string::npos && words >> next)
        word += ' ' + next;
      if (lineLength > 0 && lineLength + 1 + word.size() > width) {
        wrapped += '\n';
        lineLength = 0;
      } else if (lineLength > 0) {
        wrapped += ' ';
        ++lineLength;
      }
      wrapped += word;
      lineLength += word.size();
    }
  }
  return wrapped;
}

class HelpFormatter : public CLI::Formatter {
 public:
  HelpFormatter() { column_width(kHelpColumn); }

  std::string make_option_desc(const CLI::Option* option) const override {
    return Wrap(CLI::Formatter::make_option_desc(option), kHelpWidth - kHelpColumn);
  }
};

// What --db-structure accepts: each structure's number, then each one's name.
std::vector<std::string> StructureValues() {
  std::vector<std::string> values;
  for (const quillon::DatabaseStructure& structure : quillon::DatabaseStructures())
    values.push_back(std::to_string(structure.number));
  for (const quillon::DatabaseStructure& structure : quillon::DatabaseStructures())
    values.emplace_back(structure.name);
  return values;
}

std::string StructureHelp() {
  std::string help = "Database structure:";
  const char* separator = " ";
  for (const quillon::DatabaseStructure& structure : quillon::DatabaseStructures()) {
    help += separator + std::to_string(structure.number) + " " + std::string(structure.name);
    if (structure.number == quillon::Options().dbStructure) help += " (default)";
    separator = ", ";
  }
  return help;
}

// The number of the structure that a value of --db-structure names.
int StructureNumber(const std::string& value) {
  for (const quillon::DatabaseStructure& structure : quillon::DatabaseStructures()) {
    if (value == std::to_string(structure.number) || value == structure.name)
      return structure.number;
  }
  return quillon::Options().dbStructure;  // not reached: the option admits only StructureValues
}

// Writes out what the standard output holds. A closed pipe ends the program quietly, as the
// reader wanted no more; any other failure with its message. Returns whether all went out.
bool FlushStandardOutput(int& status) {
  quillon::OutputStream& out = quillon::StandardOutput();
  if (out.Flush()) return true;
  if (!out.PipeClosed())
    std::cerr << "quillon-report: standard output: " << out.FailureText() << "\n";
  status = kExitFailure;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Reports the descriptor of an S1C88 watch program (.app wristapp or .tsk\n"
      "periodic task) and its companion files: one line per field, hex dumps of the\n"
      "code blocks and a disassembly listing named from a label file. Several FILEs\n"
      "are analysed in order as successive loads of one session.",
      "quillon-report"};
  app.formatter(std::make_shared<HelpFormatter>());
  bool noDisassembly = false;
  bool noCodeBlock = false;
  std::string structure = std::to_string(quillon::Options().dbStructure);
  std::string labelsPath;
  std::string outputPath;
  std::vector<std::string> descriptors;
  std::string format = "text";
  bool separate = false;
  bool compare = false;
  app.add_flag("--no-disassembly", noDisassembly, "Leave out the disassembly listings");
  app.add_flag("--no-code-block", noCodeBlock, "Leave out the hex dumps of the code blocks");
  app.add_option("--db-structure", structure, StructureHelp())
      ->type_name("N")
      ->check(CLI::IsMember(StructureValues()).description(""));
  app.add_option("--labels", labelsPath, "Label file (default: labels.cfg in this directory)")
      ->type_name("FILE");
  app.add_option("--output", outputPath,
                 "Write to FILE instead of standard output; a text report gets CR LF line ends")
      ->type_name("FILE");
  app.add_option("--format", format,
                 "Output format: text (default) or jsonl, one JSON object a line")
      ->type_name("FORMAT")
      ->check(CLI::IsMember({"text", "jsonl"}).description(""));
  app.add_flag("--separate", separate,
               "Analyse each FILE in a fresh session, as if it were run alone");
  app.add_flag("--compare", compare,
               "Compare two descriptors, OLD and NEW, by structure and print what differs");
  app.add_option("FILE", descriptors, "Descriptors to analyse (.app or .tsk)")
      ->type_name("")
      ->required();
  app.set_version_flag("--version", "quillon-report " QUILLON_VERSION);
  app.footer(
      "Report sections, for each FILE in turn:\n"
      "  .app wristapp       title and descriptor summary; build settings (the .scr\n"
      "                      beside it); parameter block (PAR); code file (CODE:\n"
      "                      header, address table, COMMON and STATE blocks, each\n"
      "                      dumped and listed); database (DB, read as --db-structure)\n"
      "  .tsk periodic task  title and descriptor summary; settings (the .psc beside\n"
      "                      it); code file (CODE: header, task mask, the SECOND,\n"
      "                      MINUTE, HOUR and DAY blocks at F31AH, dumped and listed)\n"
      "A field line reads: offset in hex (decimal) : name = value (0x value in hex).\n"
      "\n"
      "Exit status:\n"
      "  0  every FILE was analysed\n"
      "  1  an analysis failed, a FILE was missing, a directory or neither .app nor\n"
      "     .tsk, or the report could not be written\n"
      "  2  usage error, or the label file given with --labels cannot be opened\n"
      "With --compare: 0 the two are the same, 1 they differ, 2 an error.\n"
      "\n"
      "The manual page quillon-report(1) tells more.");

  const auto usageError = [](const std::string& message) {
    std::cerr << "quillon-report: " << message << "\n"
              << "usage: quillon-report [--no-disassembly] [--no-code-block] [--db-structure N]\n"
                 "                      [--labels FILE] [--output FILE] [--format FORMAT]\n"
                 "                      [--separate] [--compare] FILE...\n"
                 "Run quillon-report --help for more.\n";
    return kExitUsage;
  };
  // Help and version go out through the checked standard output too.
  const auto answer = [&app](const CLI::ParseError& e) {
    std::ostringstream text;
    int status = app.exit(e, text);
    quillon::StandardOutput().Write(text.str());
    FlushStandardOutput(status);
    return status;
  };
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return answer(e);
  } catch (const CLI::CallForVersion& e) {
    return answer(e);
  } catch (const CLI::ParseError& e) {
    return usageError(e.what());
  }
  if (app.count("--output") > 0 && outputPath.empty()) {
    return usageError("--output: the file name is empty");
  }

  quillon::Options options;
  options.displayDisassembly = !noDisassembly;
  options.displayCodeBlock = !noCodeBlock;
  options.dbStructure = StructureNumber(structure);
  const auto newSession = [&options] {
    auto session = std::make_unique<quillon::Session>(
        quillon::NativeFileSystem(),
        [](const std::string& message) { std::cerr << message << "\n"; });
    session->options = options;
    return session;
  };

  const bool labelsGiven = app.count("--labels") > 0;
  std::unique_ptr<quillon::Session> session = newSession();
  try {
    session->LoadLabels(labelsGiven ? labelsPath : "labels.cfg");
  } catch (const quillon::Error& e) {
    if (labelsGiven) {
      std::cerr << "quillon-report: " << e.what() << "\n";
      return kExitUsage;
    }
    std::cerr << "warning: " << e.what() << "\n";
  }
  // A fresh session, as a run of one FILE starts: only the labels are kept. (A label table is
  // large: it is copied only where a run needs a second session.)
  const quillon::LabelTable labels = separate ? session->labels : quillon::LabelTable();
  const auto freshSession = [&newSession](const quillon::LabelTable& from) {
    std::unique_ptr<quillon::Session> fresh = newSession();
    fresh->labels = from;
    return fresh;
  };

  const bool jsonLines = format == "jsonl";
  const bool toStandardOutput = outputPath.empty() || outputPath == "-";
  if (compare) {
    if (descriptors.size() != 2) return usageError("--compare takes two FILEs, OLD and NEW");
    std::string differences;
    const std::unique_ptr<quillon::Session> other = freshSession(session->labels);
    int status = quillon::cli::RunCompare(*session, *other, descriptors[0], descriptors[1],
                                          jsonLines, differences);
    if (toStandardOutput) {
      quillon::StandardOutput().Write(differences);
      if (!FlushStandardOutput(status)) return kExitUsage;
      return status;
    }
    try {
      quillon::SaveFile(outputPath,
                        [&differences](quillon::OutputStream& out) { out.Write(differences); });
    } catch (const quillon::Error& e) {
      std::cerr << "quillon-report: " << e.what() << "\n";
      return kExitUsage;
    }
    return status;
  }
  // On standard output the report streams as it grows, through one large buffer written out after
  // each FILE, so the lines of a failed analysis are out before its message. JSON Lines go the
  // same way (for --output they gather until the end), and the report's own lines are dropped.
  std::string savedJson;
  quillon::cli::JsonLines json(toStandardOutput ? &quillon::StandardOutput() : nullptr, savedJson);
  const auto attach = [&](quillon::Session& target) {
    if (jsonLines) {
      target.SetRecordListener(&json);
      target.report.StreamTo(&quillon::NoOutput());
    } else if (toStandardOutput) {
      target.report.StreamTo(&quillon::StandardOutput());
    }
  };
  attach(*session);
  std::vector<std::unique_ptr<quillon::Session>> finished;  // with --separate, for --output
  int status = 0;
  for (std::size_t i = 0; i < descriptors.size(); ++i) {
    const std::string& descriptor = descriptors[i];
    if (separate && i > 0) {
      finished.push_back(std::move(session));
      if (toStandardOutput || jsonLines) finished.clear();
      session = freshSession(labels);
      attach(*session);
    }
    json.StartFile(descriptor);
    const quillon::cli::Outcome outcome = quillon::cli::AnalyseFile(*session, descriptor);
    if (jsonLines && !outcome.done) json.AddError(outcome.message, outcome.companion);
    if (toStandardOutput && !FlushStandardOutput(status)) return status;
    if (!outcome.done) {
      std::cerr << descriptor << ": " << outcome.line << "\n";
      status = kExitFailure;
    }
  }

  if (!toStandardOutput) {
    try {
      quillon::SaveFile(outputPath, [&](quillon::OutputStream& out) {
        if (jsonLines) {
          out.Write(savedJson);
          return;
        }
        for (const auto& earlier : finished) earlier->report.WriteTo(out, "\r\n");
        session->report.WriteTo(out, "\r\n");
      });
    } catch (const quillon::Error& e) {
      std::cerr << "quillon-report: " << e.what() << "\n";
      return kExitFailure;
    }
  }
  return status;
}
