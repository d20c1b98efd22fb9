// SPDX-License-Identifier: MIT
#include "report/Record.h"

namespace quillon {

// The views point at string literals, so they stay valid for the whole run and need no copy.
std::string_view RoleName(SectionRole role) {
  switch (role) {
    case SectionRole::Descriptor:
      return "descriptor";
    case SectionRole::BuildSettings:
      return "build settings";
    case SectionRole::ParameterBlock:
      return "parameter block";
    case SectionRole::CodeFile:
      return "code file";
    case SectionRole::Database:
      return "database";
    case SectionRole::TaskSettings:
      return "task settings";
    case SectionRole::TaskCodeFile:
      // The last role leaves the switch for the final return, which also gives every other value a
      // result.
      break;
  }
  return "task code file";
}

// As in RoleName, there is no default label, so a kind added to the enum without a case here would
// silently be named "text".
std::string_view KindName(RecordKind kind) {
  switch (kind) {
    case RecordKind::Field:
      return "field";
    case RecordKind::Dump:
      return "dump";
    case RecordKind::Listing:
      return "listing";
    case RecordKind::Address:
      return "address";
    case RecordKind::FileName:
      return "filename";
    case RecordKind::Size:
      return "size";
    case RecordKind::Setting:
      return "setting";
    case RecordKind::Summary:
      return "summary";
    case RecordKind::Title:
      return "title";
    case RecordKind::Rule:
      return "rule";
    case RecordKind::Blank:
      return "blank";
    case RecordKind::Text:
      break;
  }
  return "text";
}

}  // namespace quillon
