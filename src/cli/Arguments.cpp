// SPDX-License-Identifier: MIT
#include "cli/Arguments.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <sstream>

#include "analysis/wristapp/Database.h"
#include "cli/ExitStatus.h"
#include "cli/Messages.h"
#include "io/Output.h"

namespace quillon::cli {

namespace {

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
  for (const DatabaseStructure& structure : DatabaseStructures())
    values.push_back(std::to_string(structure.number));
  for (const DatabaseStructure& structure : DatabaseStructures())
    values.emplace_back(structure.name);
  return values;
}

std::string StructureHelp() {
  std::string help = "Database structure:";
  const char* separator = " ";
  for (const DatabaseStructure& structure : DatabaseStructures()) {
    help += separator + std::to_string(structure.number) + " " + std::string(structure.name);
    if (structure.number == Options().dbStructure) help += " (default)";
    separator = ", ";
  }
  return help;
}

// The number of the structure that a value of --db-structure names.
int StructureNumber(const std::string& value) {
  for (const DatabaseStructure& structure : DatabaseStructures()) {
    if (value == std::to_string(structure.number) || value == structure.name)
      return structure.number;
  }
  return Options().dbStructure;  // not reached: the option admits only StructureValues
}

}  // namespace

std::optional<int> ParseArguments(int argc, char** argv, Arguments& arguments) {
  CLI::App app{
      "Reports the descriptor of an S1C88 watch program (.app wristapp or .tsk\n"
      "periodic task) and its companion files: one line per field, hex dumps of the\n"
      "code blocks and a disassembly listing named from a label file. Several FILEs\n"
      "are analysed in order as successive loads of one session.",
      "quillon-report"};
  app.formatter(std::make_shared<HelpFormatter>());
  bool noDisassembly = false;
  bool noCodeBlock = false;
  std::string structure = std::to_string(Options().dbStructure);
  std::string labelsPath;
  std::string format = "text";
  app.add_flag("--no-disassembly", noDisassembly, "Leave out the disassembly listings");
  app.add_flag("--no-code-block", noCodeBlock, "Leave out the hex dumps of the code blocks");
  app.add_option("--db-structure", structure, StructureHelp())
      ->type_name("N")
      ->check(CLI::IsMember(StructureValues()).description(""));
  app.add_option("--labels", labelsPath, "Label file (default: labels.cfg in this directory)")
      ->type_name("FILE");
  app.add_option("--output", arguments.outputPath,
                 "Write to FILE instead of standard output; a text report gets CR LF line ends")
      ->type_name("FILE");
  app.add_option("--format", format,
                 "Output format: text (default), jsonl, one JSON object a line, or, with --check, "
                 "github, one workflow command a finding, or, with --map, svg, a picture")
      ->type_name("FORMAT")
      ->check(CLI::IsMember({"text", "jsonl", "github", "svg"}).description(""));
  app.add_flag("--flow", arguments.flow,
               "With --format jsonl: each listing record tells whether a path from a block's "
               "start or a label reaches it, and what is suspicious about its target");
  app.add_flag("--separate", arguments.separate,
               "Analyse each FILE in a fresh session, as if it were run alone");
  app.add_flag("--map", arguments.map,
               "Print the memory map of the loads instead of the report: each area with its "
               "blocks, the free room, overlaps and the addresses named outside every block");
  app.add_flag("--compare", arguments.compare,
               "Compare two descriptors, OLD and NEW, by structure and print what differs");
  app.add_flag("--check", arguments.check,
               "Check the build against the rules and print a finding a line instead of the "
               "report");
  app.add_option("--rules", arguments.rulesPath,
                 "With --check: the rules file that sets rules' severities and budgets")
      ->type_name("FILE");
  std::string oldLabelsPath, newLabelsPath;
  app.add_option("--old-labels", oldLabelsPath,
                 "With --compare: OLD's label file (default: --labels)")
      ->type_name("FILE");
  app.add_option("--new-labels", newLabelsPath,
                 "With --compare: NEW's label file (default: --labels)")
      ->type_name("FILE");
  app.add_option("FILE", arguments.files, "Descriptors to analyse (.app or .tsk)")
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
      "With --check: 0 no finding is an error, 1 one is, 2 an analysis failed, the\n"
      "rules file is wrong or a usage error.\n"
      "With --map: as for the report.\n"
      "\n"
#ifdef _WIN32
      "README.txt beside quillon-report.exe and docs\\user-guide.md tell more.");
#else
      "The manual page quillon-report(1) tells more.");
#endif
  // A FILE named from the root of a drive (/builds/WATCH.app) is a FILE, not an option, on
  // Windows too.
  app.allow_windows_style_options(false);

  const auto usageError = [](const std::string& message) {
    std::cerr << "quillon-report: " << OneLine(message) << "\n"
              << "usage: quillon-report [--no-disassembly] [--no-code-block] [--db-structure N]\n"
                 "                      [--labels FILE] [--output FILE] [--format FORMAT]\n"
                 "                      [--flow] [--separate] [--map] [--compare\n"
                 "                      [--old-labels FILE] [--new-labels FILE]]\n"
                 "                      [--check [--rules FILE]] FILE...\n"
                 "Run quillon-report --help for more.\n";
    return kExitUsage;
  };
  // Help and version go out through the checked standard output too.
  const auto answer = [&app](const CLI::ParseError& e) {
    std::ostringstream text;
    int status = app.exit(e, text);
    StandardOutput().Write(text.str());
    if (!FlushStandardOutput()) status = kExitFailure;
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
  if (app.count("--output") > 0 && arguments.outputPath.empty()) {
    return usageError("--output: the file name is empty");
  }

  arguments.options.displayDisassembly = !noDisassembly;
  arguments.options.displayCodeBlock = !noCodeBlock;
  arguments.options.dbStructure = StructureNumber(structure);
  arguments.labelsGiven = app.count("--labels") > 0;
  if (arguments.labelsGiven) arguments.labelsPath = labelsPath;
  arguments.jsonLines = format == "jsonl";
  arguments.github = format == "github";
  if (app.count("--rules") > 0 && !arguments.check) return usageError("--rules goes with --check");
  if (app.count("--rules") > 0 && arguments.rulesPath.empty())
    return usageError("--rules: the file name is empty");
  if (arguments.github && !arguments.check) return usageError("--format github goes with --check");
  if (arguments.check && arguments.compare) return usageError("--check and --compare go apart");
  // The checks trace the flow themselves and write no listing record.
  if (arguments.check && arguments.flow) return usageError("--check and --flow go apart");
  arguments.svg = format == "svg";
  if (arguments.svg && !arguments.map) return usageError("--format svg goes with --map");
  if (arguments.map && arguments.compare) return usageError("--map and --compare go apart");
  if (arguments.map && arguments.check) return usageError("--map and --check go apart");
  if (arguments.map && arguments.flow) return usageError("--map and --flow go apart");
  if (app.count("--old-labels") > 0) arguments.oldLabelsPath = oldLabelsPath;
  if (app.count("--new-labels") > 0) arguments.newLabelsPath = newLabelsPath;
  if (!arguments.compare && (arguments.oldLabelsPath || arguments.newLabelsPath))
    return usageError("--old-labels and --new-labels go with --compare");
  if (arguments.flow && (!arguments.jsonLines || arguments.compare))
    return usageError("--flow goes with --format jsonl, without --compare");
  if (arguments.compare && arguments.files.size() != 2)
    return usageError("--compare takes two FILEs, OLD and NEW");
  return std::nullopt;
}

}  // namespace quillon::cli
