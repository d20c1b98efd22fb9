// SPDX-License-Identifier: MIT
#include "analysis/Companion.h"
#include "analysis/wristapp/WristApp.h"

namespace quillon {

namespace {

// The order is that of the bytes in the file: the loop below reads one byte for each name, so
// moving a name would put it on another byte's value.
constexpr std::string_view kLeadingBytes[] = {
    "CoreAppSystemDataOffset", "NbResTOD",   "NbResBackup",
    "NbResTimeZoneCheck",      "NbResTimer", "NbResStopwatch",
    "NbResSynchroTimer",       "LcdFlags1",  "LcdFlags2",
};

}  // namespace

// Besides reporting the fields, this leaves two addresses in the session for the code file step,
// so it has to run before that step.
void ReportParameterBlock(Session& session, const std::string& directory,
                          const std::string& parName) {
  const std::string path = directory + parName;
  const std::string opened = CompanionBeside(directory, parName);
  const SectionScope scope(session.structure, SectionRole::ParameterBlock, path, false, opened);
  ReportWriter writer = session.Writer();
  ReadCompanion<TFByte>(session, path, opened, [&](TFByte& file) {
    // The fields have no tags: each read takes up where the one before ended, so the calls must
    // keep this order and these widths.
    for (const std::string_view name : kLeadingBytes) writer.ReadByteField(file, name);
    writer.ReadWordField(file, "HeapRequireCode");
    writer.ReadWordField(file, "HeapRequireASD");
    writer.ReadWordField(file, "HeapRequireADD");
    writer.ReadByteField(file, "CoreACDEepromApp");
    writer.ReadByteField(file, "AppType");
    writer.ReadByteField(file, "AppInstance");
    writer.ReadWordField(file, "ASDaddressOffset");
    writer.ReadWordField(file, "ADDaddressOffset");
    // This address and the next are the only fields kept; if the read ends before them, the
    // session holds its earlier values.
    session.StateManagerAddress = writer.ReadWordField(file, "StateManagerAddress");
    session.BackgroundAddress = writer.ReadWordField(file, "BackgroundAddress");
    writer.ReadWordField(file, "BannerMsg");
  });
  writer.AddBlankLine();
}

}  // namespace quillon
