// Objects shaped the way attacks on Equation Editor 3.x are shaped: long FONT names and control bytes, huge matrices
// and out-of-range alignments, embellishment kinds and counts, size records and template variations the format does
// not have, typefaces no FONT record defines. Converted to Equation Editor 3.x objects, under every label that holds a
// compound file ("Equation.DSMT4", "Msxml2.SAXXMLReader...") and the bare "Equation" label, from every MTEF version
// they can be written in, each stays as it was: the engine's check refuses the stream, for the bound the row names. An
// object's MTEF or compound file ends with its native data, whatever follows it in \objdata.
#include "compoundFileBuilder.h"
#include "mtef/converterContext.h"
#include "mtefBuilder.h"
#include "mtefV3Validator.h"
#include "objects/equationObjectConversion.h"
#include "objects/equationObjectKind.h"
#include "ole1Objects.h"
#include "testFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace testing_support;
using namespace testing_support::mtef;

namespace {
// The \objdata hex of an object of the label around the MTEF data: a compound file whose "Equation Native" stream
// holds the 28-byte header and the data, or for the bare label the data alone.
std::string objdataOf(const std::string& label, const MtefBytes& mtef) {
    if (label == "Equation")
        return ole1ObjectHex(label, std::string(mtef.begin(), mtef.end()));
    const BuiltCompoundFile file =
        buildCompoundFile({streamNode(u"Equation Native", fromHex(equationNativeHex(mtef)))});
    return ole1ObjectHex(label, std::string(file.bytes.begin(), file.bytes.end()));
}

// What converting the object to Equation Editor 3.x gave: the new "Equation Native" stream (empty: the object is left
// as it was; on Windows only the Equation Editor 3.x server would build the object around it) and the bounds check.
struct Outcome {
    std::string stream;
    V3StreamCheck check;
};

Outcome convertToEquationEditor3(const std::string& objdata, int allowMathTypeFonts) {
    ConversionSwitches switches{EquationFormat::EquationEditor3};
    switches.allowMathTypeFonts = allowMathTypeFonts;
    ConverterContext& context = converterContext();
    initConverterContext(context, switches);
    const RecognisedObject object = recogniseEquationObject(objdata, false);
    EXPECT_NE(object.kind, ObjectNotEquation);
    (void)convertEquationObject(context, object.data, object.kind);
    Outcome outcome;
    outcome.stream = context.equationNative;
    outcome.check = context.v3Check;
    return outcome;
}

MtefEquation inVersion(int version) {
    switch (version) {
    case 2:
        return mtef2();
    case 3:
        return mtef3();
    case 4:
        return mtef4();
    default:
        return mtef5();
    }
}

MtefRecord x() {
    return ch('x', kVariableFace);
}

// A FONT record of the nibble layout for explicit typeface 1 (stored as 127), used by the x after it.
MtefEquation nibbleFont(int version, uint8_t typeface, uint8_t style, const std::string& name) {
    return inVersion(version).add(font(typeface, style, name)).line({ch('x', 128 - 1)});
}
// A version 5 FONT_DEF, bound to the x by a FONT_STYLE_DEF, or by default: explicit typeface 127 takes the first
// definition after the top-level ones.
MtefEquation fontDefinition(const std::string& name, bool styleDefinition, uint8_t style = 0) {
    if (styleDefinition)
        return mtef5().add(fontDef(0, name)).line({fontStyleDef(1, style), ch('x', 1)});
    return mtef5().line({fontDef(0, name), ch('x', 127)});
}

MtefEquation nullMatrix(int version, int rows, int columns, uint8_t alignment = 1) {
    return inVersion(version).line(
        {matrix(uint8_t(rows), uint8_t(columns), MtefRecords(size_t(rows * columns), nullLine()),
                {alignment, alignment, alignment, {}, {}})});
}

MtefEquation markedX(int version, uint8_t kind, int count) {
    MtefRecord marked = x();
    for (int i = 0; i < count; ++i)
        marked = marked.embellished(kind);
    return inVersion(version).line({marked});
}

std::string text(size_t length, char fill = 'A') {
    return std::string(length, fill);
}

struct HazardCase {
    const char* name;
    std::vector<int> versions;
    std::function<MtefEquation(int version)> build;
    V3StreamStatus refusedFor;
    int allowMathTypeFonts = 0;
};

std::vector<HazardCase> hazardCases() {
    using S = V3StreamStatus;
    const std::vector<int> nibble = {2, 3, 4};
    const std::vector<int> all = {2, 3, 4, 5};
    // clang-format off
    return {
        // Font names of any length and any bytes.
        {"font name of 40 bytes", nibble, [](int v) { return nibbleFont(v, 1, 0, text(40)); }, S::FontName},
        {"font name of 300 bytes", nibble, [](int v) { return nibbleFont(v, 1, 0, text(300)); }, S::FontName},
        {"font name of 20,000 bytes", nibble, [](int v) { return nibbleFont(v, 1, 0, text(20000)); }, S::FontName},
        {"font name of 65,517 bytes", nibble, [](int v) { return nibbleFont(v, 1, 0, text(65517)); }, S::FontName},
        {"font name with control bytes", nibble, [](int v) { return nibbleFont(v, 1, 0, "Ar\x01\x0b" "al"); },
         S::FontName},
        {"font style 255", nibble, [](int v) { return nibbleFont(v, 1, 255, "Arial"); }, S::FontStyle},
        {"font typeface 255", nibble, [](int v) { return nibbleFont(v, 255, 0, "Arial"); }, S::FontTypeface},
        {"font definition of 40 bytes by style", {5}, [](int) { return fontDefinition(text(40), true); },
         S::FontName},
        {"font definition of 40 bytes by style, MathType fonts", {5},
         [](int) { return fontDefinition(text(40), true); }, S::FontName, 1},
        {"font definition of 300 bytes by default", {5}, [](int) { return fontDefinition(text(300), false); },
         S::FontName},
        {"font definition of 20,000 bytes by default, MathType fonts", {5},
         [](int) { return fontDefinition(text(20000), false); }, S::FontName, 1},
        {"font definition with control bytes", {5}, [](int) { return fontDefinition("Ar\x1f" "al", true); },
         S::FontName},
        {"font definition of style 255", {5}, [](int) { return fontDefinition("Arial", true, 255); }, S::FontStyle},
        // Matrices of any size and alignment, piles of any alignment.
        {"matrix 40 x 1", all, [](int v) { return nullMatrix(v, 40, 1); }, S::MatrixSize},
        {"matrix 1 x 40", all, [](int v) { return nullMatrix(v, 1, 40); }, S::MatrixSize},
        {"matrix 200 x 1", all, [](int v) { return nullMatrix(v, 200, 1); }, S::MatrixSize},
        {"matrix 32 x 32", all, [](int v) { return nullMatrix(v, 32, 32); }, S::MatrixSize},
        {"matrix 255 x 255", {3, 5}, [](int v) { return nullMatrix(v, 255, 255); }, S::MatrixSize},
        {"matrix aligned 255", all, [](int v) { return nullMatrix(v, 2, 2, 255); }, S::MatrixAlignment},
        {"pile aligned 255", all, [](int v) { return inVersion(v).line({pile(255, 255, {line({x()})})}); },
         S::PileAlignment},
        // Other fields outside the format's ranges.
        {"embellishment kind 0", all, [](int v) { return markedX(v, 0, 1); }, S::EmbellishmentKind},
        {"embellishment kind 1", all, [](int v) { return markedX(v, 1, 1); }, S::EmbellishmentKind},
        {"2,000 embellishments on one character", all, [](int v) { return markedX(v, 2, 2000); },
         S::Embellishments},
        {"size of logical size 255", nibble, [](int v) { return inVersion(v).add(size(255, {128})).line({x()}); },
         S::SizeRecord},
        {"size 100 of logical size 255", nibble,
         [](int v) { return inVersion(v).add(size(100, {255, 0, 0})).line({x()}); }, S::SizeRecord},
        // A fraction is written with its own variation and options: within the bounds whatever the input says.
        {"fraction of variation 7", nibble,
         [](int v) { return inVersion(v).line({tmpl(14, 7, {line({x()}), line({x()})})}); }, S::Ok},
        {"fraction with options 9", nibble,
         [](int v) { return inVersion(v).line({tmpl(14, 0, {line({x()}), line({x()})}, 9)}); }, S::Ok},
        {"underbar of variation 7", nibble, [](int v) { return inVersion(v).line({tmpl(16, 7, {line({x()})})}); },
         S::TemplateVariation},
        {"integral with options 200", nibble,
         [](int v) { return inVersion(v).line({tmpl(21, 0, {line({x()}), nullLine(), nullLine(), ch(0xF2, kSymbolFace)}, 200)}); },
         S::Ok},
        {"underbar of variation 200", {5}, [](int) { return mtef5().line({tmpl(12, 100, {line({x()})})}); },
         S::TemplateVariation},
        {"parentheses with options 255", all,
         [](int v) { return inVersion(v).line({tmpl(1, 0, {line({x()})}, 255)}); }, S::TemplateOptions},
        {"typeface no FONT record defines", nibble, [](int v) { return inVersion(v).line({ch('x', 100)}); },
         S::CharTypeface},
    };
    // clang-format on
}

TEST(HazardObjects, EquationEditorObjectsStayAsTheyWere) {
    const std::vector<HazardCase> cases = hazardCases();
    for (size_t row = 0; row < cases.size(); ++row) {
        const HazardCase& c = cases[row];
        for (int version : c.versions) {
            const MtefBytes mtef = c.build(version).bytes();
            for (const char* label : {"Equation.DSMT4", "Msxml2.SAXXMLReader.6.0", "Equation"}) {
                const std::string where =
                    "row " + std::to_string(row) + " (" + c.name + "), MTEF " + std::to_string(version) + ", " + label;
                const Outcome outcome = convertToEquationEditor3(objdataOf(label, mtef), c.allowMathTypeFonts);
                EXPECT_EQ(outcome.check.status, c.refusedFor)
                    << where << ": " << v3StreamStatusText(outcome.check.status);
                EXPECT_EQ(outcome.stream.empty(), c.refusedFor != V3StreamStatus::Ok) << where;
                if (c.refusedFor == V3StreamStatus::Ok) {
                    EXPECT_EQ(validateMtef3Stream(outcome.stream), "") << where;
                }
            }
        }
    }
}

// The whole engine job leaves such an object in the document byte for byte, and converts a sound one beside it.
TEST(HazardObjects, DocumentKeepsTheObjectByteForByte) {
    const std::string hazard = objdataOf("Equation.DSMT4", nibbleFont(3, 1, 0, text(300)).bytes());
    const std::string sound = objdataOf("Equation.DSMT4", nibbleFont(3, 1, 0, "Arial").bytes());
    const auto group = [](const std::string& objdata) {
        return "{\\object\\objemb{\\*\\objclass Equation.DSMT4}{\\*\\objdata " + objdata + "}{\\result {\\pict 01}}}";
    };
    const EngineJob job =
        runEngineJob("{\\rtf1 A" + group(hazard) + "B" + group(sound) + "C}", equationEditor3Options());
    EXPECT_NE(job.output.find("{\\*\\objdata " + hazard + "}{\\result {\\pict 01}}}B"), std::string::npos);
#ifndef _WIN32
    // Natively the engine builds the sound object itself; on Windows that takes the Equation Editor 3.x server.
    EXPECT_EQ(job.converted, 1);
    EXPECT_EQ(job.output.find(sound), std::string::npos);
#endif
}

// A bare "Equation" object is converted from its native data alone: a FONT record standing after a cut-short equation
// in \objdata does not reach the new object, which is the one the native data alone gives.
TEST(HazardObjects, BareEquationEndsWithItsNativeData) {
    // An x in a line that the native data ends before the line's END.
    MtefBytes cut = mtef3().line({x()}).bytes();
    cut.resize(cut.size() - 2);
    const std::string alone = ole1ObjectHex("Equation", std::string(cut.begin(), cut.end()));
    // FONT "Arial" for explicit typeface 1, an x in it, and the ENDs of the line and the equation.
    const std::string followed = alone + "080100417269616c00"
                                         "027f7800"
                                         "00"
                                         "00";
    const std::string expected = convertToEquationEditor3(alone, 0).stream;
    const Outcome outcome = convertToEquationEditor3(followed, 0);
    EXPECT_NE(expected, "");
    EXPECT_EQ(outcome.stream, expected);
}

// The same holds for the compound file of an "Equation.DSMT4" object: its sectors are read only within the native
// data its header sizes, never from what follows in \objdata. Cut short by its header, a file that converts whole
// stays as it was.
TEST(HazardObjects, CompoundFileEndsWithItsNativeData) {
    const BuiltCompoundFile file = buildCompoundFile(
        {streamNode(u"Equation Native", fromHex(equationNativeHex(mtef3().line({x(), ch('+'), ch('1')}).bytes())))});
    const std::string bytes(file.bytes.begin(), file.bytes.end());
    const std::string whole = ole1ObjectHex("Equation.DSMT4", bytes);
    // The header sizes the first half of the file; the whole file stands behind it all the same.
    const std::string cut = hexOf(ole1Header("Equation.DSMT4", uint32_t(bytes.size() / 2))) + hexOf(bytes);
    EXPECT_NE(convertToEquationEditor3(whole, 0).stream, "");
    EXPECT_EQ(convertToEquationEditor3(cut, 0).stream, "");
}
} // namespace
