// SPDX-License-Identifier: MIT
#include "analysis/wristapp/WristApp.h"

namespace quillon {

void ReportParameterBlock(Session& session, const std::string& directory,
                          const std::string& parName) {
  const std::string path = directory + parName;
  TFByte file(OpenCompanion(session.Files(), path));
  ReportWriter writer = session.Writer();
  writer.AddFileHeader(path, file.Size());
  static constexpr const char* kBytes1[] = {
      "CoreAppSystemDataOffset", "NbResTOD",   "NbResBackup",
      "NbResTimeZoneCheck",      "NbResTimer", "NbResStopwatch",
      "NbResSynchroTimer",       "LcdFlags1",  "LcdFlags2",
  };
  for (const char* name : kBytes1) writer.ReadByteField(file, name);
  writer.ReadWordField(file, "HeapRequireCode");
  writer.ReadWordField(file, "HeapRequireASD");
  writer.ReadWordField(file, "HeapRequireADD");
  writer.ReadByteField(file, "CoreACDEepromApp");
  writer.ReadByteField(file, "AppType");
  writer.ReadByteField(file, "AppInstance");
  writer.ReadWordField(file, "ASDaddressOffset");
  writer.ReadWordField(file, "ADDaddressOffset");
  session.StateManagerAddress = writer.ReadWordField(file, "StateManagerAddress");
  session.BackgroundAddress = writer.ReadWordField(file, "BackgroundAddress");
  writer.ReadWordField(file, "BannerMsg");
  writer.AddBlankLine();
}

}  // namespace quillon
