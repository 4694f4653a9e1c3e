#include "app/game_settings.h"

namespace gw {

std::filesystem::path settingsFilePath(const EnvironmentLookup& environment) {
    return settingsFolderPath(environment) / kSettingsFileName;
}

std::optional<CodePage> readGameCodePage(IniFile& ini, std::string* problem) {
    const auto text = ini.read(kGameSection, kCodePageKey);
    if (!text) return std::nullopt;
    const auto codePage = parseCodePage(*text);
    if (!codePage && problem != nullptr)
        *problem = "[" + std::string(kGameSection) + "] " + std::string(kCodePageKey) + "=" + *text +
                   " is not a code page Gearwick knows";
    return codePage;
}

void writeGameCodePage(IniFile& ini, CodePage codePage) {
    ini.writeInteger(kGameSection, kCodePageKey, codePageNumber(codePage));
}

}  // namespace gw
