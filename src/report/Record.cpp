// SPDX-License-Identifier: MIT
#include "report/Record.h"

namespace quillon {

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
