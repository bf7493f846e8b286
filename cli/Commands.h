#pragma once

#include <string>
#include <vector>

namespace vestrel::cli {

// Each command takes the arguments after its name and gives the exit status.
int runList(const std::vector<std::string>& args);
int runInfo(const std::vector<std::string>& args);
int runExtract(const std::vector<std::string>& args);
int runExport(const std::vector<std::string>& args);
int runTexture(const std::vector<std::string>& args);
int runAudio(const std::vector<std::string>& args);
int runExportAll(const std::vector<std::string>& args);
int runPack(const std::vector<std::string>& args);
int runReplace(const std::vector<std::string>& args);
int runAdd(const std::vector<std::string>& args);
int runRemove(const std::vector<std::string>& args);
int runImport(const std::vector<std::string>& args);
int runTextureImport(const std::vector<std::string>& args);
int runApply(const std::vector<std::string>& args);
int runDiff(const std::vector<std::string>& args);
int runRevert(const std::vector<std::string>& args);
int runCheck(const std::vector<std::string>& args);
int runGrep(const std::vector<std::string>& args);
int runRender(const std::vector<std::string>& args);
int runRenderAll(const std::vector<std::string>& args);

}  // namespace vestrel::cli
