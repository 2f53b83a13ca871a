// The portable rules of the program settings: which fields count as unsaved changes, the snapshot and the modules'
// Info box lines (the rule for a stored text scale is the framework's, textScaleTest.cpp). Runs natively and under
// Wine.
#include "programSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <set>
#include <string>

namespace {
// Each row changes one field of a default-built ProgramSettings and states whether
// areSettingsModified must notice it: the choices a user makes count, while installed state,
// folders, module languages and version lines do not.
TEST(ProgramSettingsRules, ModifiedFields) {
    const struct {
        const char* field;
        // Applied only to the live copy; the saved copy stays as constructed, so a row's expected
        // result rests on the defaults that the Defaults test pins.
        std::function<void(ProgramSettings&)> change;
        bool modified;
    } cases[] = {
        {"nothing", [](ProgramSettings&) {}, false},
        {"isEE", [](ProgramSettings& s) { s.isEE = 0; }, true},
        {"isEE2007", [](ProgramSettings& s) { s.isEE2007 = 0; }, true},
        {"isMTstyle", [](ProgramSettings& s) { s.isMTstyle = 1; }, true},
        {"textScale", [](ProgramSettings& s) { s.textScale = 125; }, true},
        {"languageName", [](ProgramSettings& s) { s.languageName = L"german"; }, true},
        {"skinName", [](ProgramSettings& s) { s.skinName = L""; }, true},
        {"skinName case", [](ProgramSettings& s) { s.skinName = L"Colorful"; }, true},
        {"mathTypeInstalled", [](ProgramSettings& s) { s.mathTypeInstalled = 1; }, false},
        {"sembrikVersion", [](ProgramSettings& s) { s.sembrikVersion = 0xB00; }, false},
        {"mainFolder", [](ProgramSettings& s) { s.mainFolder = L"C:\\x\\main\\"; }, false},
        {"palvexFolder", [](ProgramSettings& s) { s.palvexFolder = L"C:\\x\\palvex\\"; }, false},
        {"dornakLanguage", [](ProgramSettings& s) { s.dornakLanguage = L"french"; }, false},
        {"sembrikVersionLine", [](ProgramSettings& s) { s.sembrikVersionLine = L"Sembrik - S.B00.00"; }, false},
    };
    // The "skinName case" row expects "Colorful" against the default "colorful" to count as a
    // change, so skin names compare case-sensitively.
    for (const auto& c : cases) {
        ProgramSettings live;
        const ProgramSettings saved;
        c.change(live);
        EXPECT_EQ(areSettingsModified(live, saved), c.modified) << c.field;
        // Both argument orders are checked, so the rule is shown symmetric for every field, not
        // only when the live side differs.
        EXPECT_EQ(areSettingsModified(saved, live), c.modified) << c.field << " (other way round)";
    }
}

// Every field is given a value unlike its default, so a field that copyProgramSettings skipped
// would leave target visibly different from source.
TEST(ProgramSettingsRules, SnapshotCopiesEveryField) {
    ProgramSettings source;
    source.isEE = 0;
    source.isEE2007 = 0;
    source.mathTypeInstalled = 1;
    source.isMTstyle = 1;
    source.textScale = 125;
    source.palvexVersion = 0xA00;
    source.dornakVersion = 0xF00;
    source.sembrikVersion = 0xB00;
    source.mainFolder = L"m";
    source.languageRoot = L"lr";
    source.languageName = L"ln";
    source.skinRoot = L"sr";
    source.skinName = L"sn";
    source.defaultBackgroundPath = L"bg";
    source.defaultButtonStripPath = L"bs";
    source.iconFilePath = L"ic";
    source.palvexFolder = L"pf";
    source.dornakFolder = L"df";
    source.sembrikFolder = L"sf";
    source.palvexLanguage = L"pl";
    source.dornakLanguage = L"dl";
    source.sembrikLanguage = L"sl";
    source.palvexVersionLine = L"pv";
    source.dornakVersionLine = L"dv";
    source.sembrikVersionLine = L"sv";
    ProgramSettings target;
    copyProgramSettings(target, source);
    // This covers only the fields that areSettingsModified compares; mathTypeInstalled and
    // sembrikVersion are ignored by it (see ModifiedFields), so those and the other versions are
    // checked one by one below.
    EXPECT_FALSE(areSettingsModified(target, source));
    EXPECT_EQ(target.mathTypeInstalled, 1);
    EXPECT_EQ(target.palvexVersion, 0xA00);
    EXPECT_EQ(target.dornakVersion, 0xF00);
    EXPECT_EQ(target.sembrikVersion, 0xB00);
    // Pointers to the string members let one loop compare all seventeen of them; the row number in
    // a failure names which member was not copied.
    const std::wstring ProgramSettings::*strings[] = {
        &ProgramSettings::mainFolder,
        &ProgramSettings::languageRoot,
        &ProgramSettings::languageName,
        &ProgramSettings::skinRoot,
        &ProgramSettings::skinName,
        &ProgramSettings::defaultBackgroundPath,
        &ProgramSettings::defaultButtonStripPath,
        &ProgramSettings::iconFilePath,
        &ProgramSettings::palvexFolder,
        &ProgramSettings::dornakFolder,
        &ProgramSettings::sembrikFolder,
        &ProgramSettings::palvexLanguage,
        &ProgramSettings::dornakLanguage,
        &ProgramSettings::sembrikLanguage,
        &ProgramSettings::palvexVersionLine,
        &ProgramSettings::dornakVersionLine,
        &ProgramSettings::sembrikVersionLine,
    };
    for (size_t row = 0; row < std::size(strings); ++row)
        EXPECT_EQ(target.*strings[row], source.*strings[row]) << "row " << row;
}

// The values that ModifiedFields and SnapshotCopiesEveryField start from; changing a default here
// can turn their rows into no-ops.
TEST(ProgramSettingsRules, Defaults) {
    const ProgramSettings settings;
    EXPECT_EQ(settings.isEE, 1);
    EXPECT_EQ(settings.isEE2007, 1);
    EXPECT_EQ(settings.textScale, 100);
    EXPECT_EQ(settings.skinName, L"colorful");
    // A version line reads "not installed" until versionLineText writes one for an installed
    // module.
    EXPECT_EQ(settings.palvexVersionLine, L"Palvex - not installed");
    EXPECT_EQ(settings.dornakVersionLine, L"Dornak - not installed");
    EXPECT_EQ(settings.sembrikVersionLine, L"Sembrik - not installed");
}

// Each line is the module name, " - ", its letter, the version in uppercase hexadecimal without
// padding and ".00": 0x0B00 gives "S.B00.00", 0 gives "S.0.00", and -1 gives "FFFFFFFF" because
// the 32 bits are printed unsigned.
TEST(ProgramSettingsRules, VersionLines) {
    const struct {
        SuiteModule module;
        int32_t version;
        const wchar_t* line;
    } cases[] = {
        // module                version        line
        {SuiteModule::Palvex, 0x0A00, L"Palvex - P.A00.00"},
        {SuiteModule::Dornak, 0x0F00, L"Dornak - D.F00.00"},
        {SuiteModule::Sembrik, 0x0B00, L"Sembrik - S.B00.00"},
        {SuiteModule::Sembrik, 0, L"Sembrik - S.0.00"},
        {SuiteModule::Palvex, 0x1ABCDEF, L"Palvex - P.1ABCDEF.00"},
        {SuiteModule::Dornak, -1, L"Dornak - D.FFFFFFFF.00"}, // the 32 bits, unsigned
        {SuiteModule::Dornak, INT32_MIN, L"Dornak - D.80000000.00"},
    };
    for (size_t row = 0; row < std::size(cases); ++row) {
        // kSuiteModules is indexed by the enumeration's value, so the ASSERT that follows stops a
        // row at once if the table's order and the enumeration drift apart.
        const SuiteModuleRow& module = kSuiteModules[int(cases[row].module)];
        ASSERT_EQ(module.module, cases[row].module) << "row " << row; // the table is in enumeration order
        EXPECT_EQ(versionLineText(module, cases[row].version), cases[row].line) << "row " << row;
    }
}

// Each module row names its own fields, so that no module's version lands in another's line.
TEST(ProgramSettingsRules, ModuleRowsNameTheirOwnFields) {
    // The addresses of every row's four fields within one settings object are gathered; an address
    // seen twice means two rows point at the same member.
    ProgramSettings settings;
    std::set<const void*> seen;
    for (const SuiteModuleRow& row : kSuiteModules) {
        // set::insert returns false in second when the address is already present, which is what
        // makes a shared field fail here.
        EXPECT_TRUE(seen.insert(&(settings.*row.version)).second);
        EXPECT_TRUE(seen.insert(&(settings.*row.folder)).second);
        EXPECT_TRUE(seen.insert(&(settings.*row.language)).second);
        EXPECT_TRUE(seen.insert(&(settings.*row.versionLine)).second);
    }
}
} // namespace
