// Loading the module window's settings from the suite's machine-wide and per-user keys.
#include "moduleSettings.h"

#include "settingsKeys.h"
#include "settingsText.h"
#include "textScale.h"

namespace {
ModuleSettings gModuleSettings; // the UI thread only

// Reads the install path of a machine-wide key; false when it is missing or empty.
bool readInstallPath(ScopedRegKey& key, std::wstring& path) {
    return readRegString(path, key, L"path", KeyClosePolicy::KeepOpen) && !path.empty();
}
} // namespace

ModuleSettings& moduleSettings() {
    return gModuleSettings;
}

ModuleSettingsLoadStatus loadModuleSettings(ModuleSettings& settings) {
    // Only the equation format is reset before reading, so a user without a stored eqVersion gets
    // MicrosoftEquation, not the format of the previous load; every other field keeps its earlier
    // value.
    settings.eqVersion = EquationFormat::MicrosoftEquation;
    std::wstring path;
    {
        ScopedRegKey main = openKeyForReading(HKEY_LOCAL_MACHINE, kMainKeyPath, KEY_WOW64_32KEY);
        // A missing main key or path returns before the module key is read, so moduleFolder and
        // the paths built from it keep their previous values.
        if (!main.isOpen() || !readInstallPath(main, path))
            return ModuleSettingsLoadStatus::MachineSettingsMissing;
        // For example, an install path of C:\Suite gives C:\Suite\main\.
        settings.mainFolder = path + L"\\main\\";
        readDwordField(settings.serverMode, main, L"serverMode");
    }
    {
        ScopedRegKey sembrik = openKeyForReading(HKEY_LOCAL_MACHINE, kSembrikKeyPath, KEY_WOW64_32KEY);
        if (!sembrik.isOpen() || !readInstallPath(sembrik, path))
            return ModuleSettingsLoadStatus::MachineSettingsMissing;
        settings.moduleFolder = path + L"\\sembrik\\";
        settings.languageRoot = settings.moduleFolder + L"language\\";
        settings.skinRoot = settings.moduleFolder + L"skin\\";
        settings.backgroundBitmapPath = settings.moduleFolder + L"btmm";
        settings.buttonBitmapPath = settings.moduleFolder + L"btmb";
        settings.iconPath = settings.moduleFolder + L"btmi";
        std::wstring lcid;
        // The install language is only a default: a per-user pathLanguage read further down
        // replaces it.
        if (readRegString(lcid, sembrik, L"instLanguage", KeyClosePolicy::KeepOpen) && !lcid.empty())
            settings.languageName = languageFolderFromLcid(lcid, LanguageTable::WithoutRussian);
    }
    // The per-user keys are optional: when either is missing, its fields keep their values and the
    // load still ends Ok.
    if (ScopedRegKey userMain = openKeyForReading(HKEY_CURRENT_USER, kMainKeyPath, KEY_WOW64_32KEY);
        userMain.isOpen()) {
        readStringField(settings.skinName, userMain, L"pathSkin");
        // The same rule as the settings program's: a scale no program of the suite writes gives the default.
        int32_t textScale = 0;
        // The value goes through a local first, so that only a checked scale reaches the record
        // and a missing one leaves it as it was.
        if (readDwordField(textScale, userMain, L"textScale"))
            settings.textScale = saneTextScale(textScale);
    }
    if (ScopedRegKey user = openKeyForReading(HKEY_CURRENT_USER, kSembrikKeyPath, KEY_WOW64_32KEY); user.isOpen()) {
        readEquationFormatField(settings.eqVersion, user, L"eqVersion");
        readDwordField(settings.isUniPrime, user, L"isUniPrime");
        readDwordField(settings.isOleRestore, user, L"isOleRestore");
        readDwordField(settings.isEuclid, user, L"isEuclid");
        readStringField(settings.languageName, user, L"pathLanguage");
        readDwordField(settings.isStartup, user, L"isStartup");
        readDwordField(settings.isStatistics, user, L"isStatistics");
        readDwordField(settings.isProgressWin, user, L"isProgressWin");
    }
    return ModuleSettingsLoadStatus::Ok;
}

ModuleSettingsLoadStatus loadModuleSettings() {
    // Fills the process-wide record that moduleSettings() returns.
    return loadModuleSettings(gModuleSettings);
}
