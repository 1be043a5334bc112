// Every text of every dialog fits its control with the dialog font at scale 1, 1.5 and 2: the
// template's own texts, and the example delivery's texts where the dialogs put them, with the
// widest values that the program writes beside them.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/overwrite_texts.h"
#include "core/resource_ids.h"
#include "core/text_binding.h"
#include "platform/gui/text_fit.h"
#include "res/dialog_texts.h"
#include "res/dialogs.h"
#include "tests/support/file_bytes.h"

namespace {

namespace fs = std::filesystem;

fs::path ExampleFolder() {
    const char* root = std::getenv("SETUP_SOURCE_DIR");
    return fs::path(root != nullptr ? root : ".") / "example";
}

CTextTable ReadLines(const fs::path& file) {
    CTextTable table;
    SplitConfigText(ReadWholeFile(file), table);
    return table;
}

// The longest file name and the longest target path of the example's source tree, as the
// copy writes them (folders whose names begin with a dot are not copied).
struct LongestNames {
    std::string strFileName;
    std::string strTargetPath;
};
LongestNames LongestOf(const fs::path& source, const std::string& strDest) {
    LongestNames longest;
    for (auto it = fs::recursive_directory_iterator(source); it != fs::end(it); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory()) {
            if (name.front() == '.') {
                it.disable_recursion_pending();
            }
            continue;
        }
        std::string relative = fs::relative(it->path(), source).string();
        std::replace(relative.begin(), relative.end(), '/', '\\');
        const std::string target = strDest + "\\" + relative;
        longest.strFileName = std::max(longest.strFileName, name,
                                       [](auto& a, auto& b) { return a.size() < b.size(); });
        longest.strTargetPath = std::max(longest.strTargetPath, target,
                                         [](auto& a, auto& b) { return a.size() < b.size(); });
    }
    return longest;
}

// What the example delivery shows in each control, keyed by dialog and control: each dialog's
// table of lines, with the widest arguments the dialog passes.
using Shown = std::map<std::pair<win::UINT, int>, std::string>;
Shown ExampleTexts() {
    const CTextTable texts = ReadLines(ExampleFolder() / "SETUP.TXT");
    const CTextTable settings = ReadLines(ExampleFolder() / "SETUP.INI");
    const std::string strDest = settings.at(1)->m_strText;
    const LongestNames longest = LongestOf(ExampleFolder() / settings.at(0)->m_strText, strDest);
    Shown shown;
    for (const DialogTexts& dialog : kDialogTexts) {
        std::vector<std::string> arguments(dialog.nArguments);
        if (dialog.nTemplateId == IDD_OVERWRITE) {
            arguments = WidestOverwriteArguments(longest.strFileName);
        } else if (dialog.nTemplateId == IDD_DESTINATION) {
            arguments.at(0) = strDest;
        }
        for (const TextBinding& binding : dialog.bindings) {
            if (binding.nControlId == kCaption || binding.nLine == kEmptyText) {
                continue;
            }
            const bool bArgument = binding.nArgument < arguments.size();
            const std::string strArgument = bArgument ? arguments[binding.nArgument] : "";
            std::string& strShown = shown[{dialog.nTemplateId, binding.nControlId}];
            if (binding.nLine == kArgumentText) {
                strShown = strArgument;
            } else {
                const std::string& strLine = texts.at(binding.nLine)->m_strText;
                strShown = bArgument ? FormatLine(strLine, strArgument) : strLine;
            }
        }
    }
    // The labels that the progress dialog clears, as the copy fills them.
    shown[{IDD_PROGRESS, IDC_PROGRESS_FILE_NAME}] = longest.strFileName;
    shown[{IDD_PROGRESS, IDC_PROGRESS_TARGET_PATH}] = longest.strTargetPath;
    return shown;
}

std::string Describe(const std::vector<win::TextOverflow>& overflows) {
    std::string strOut;
    for (const win::TextOverflow& o : overflows) {
        strOut += "dialog " + std::to_string(o.nDialogId) + " control " +
                  std::to_string(o.nControlId) + " \"" + o.strText + "\" needs " +
                  std::to_string(o.nNeeded) + " px, has " + std::to_string(o.nAvailable) + "\n";
    }
    return strOut;
}

class TextFitTest : public testing::TestWithParam<double> {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "text_fit_test";
        static char* argv[] = {name, nullptr};
        s_app = new QApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete s_app;
        s_app = nullptr;
    }
    static QApplication* s_app;
};
QApplication* TextFitTest::s_app = nullptr;

TEST_P(TextFitTest, TemplateTextsFit) {
    for (const win::DialogTemplate& dialog : SetupDialogTemplates()) {
        const auto overflows = win::FindTextOverflows(
            dialog, [](int, const std::string& strText) { return strText; }, GetParam());
        EXPECT_TRUE(overflows.empty()) << Describe(overflows);
    }
}

TEST_P(TextFitTest, ExampleDeliveryTextsFit) {
    const Shown shown = ExampleTexts();
    std::size_t nMeasured = 0;
    for (const win::DialogTemplate& dialog : SetupDialogTemplates()) {
        const auto textOf = [&](int nControlId, const std::string& strTemplate) {
            const auto it = shown.find({dialog.id, nControlId});
            nMeasured += it != shown.end() ? 1 : 0;
            return it != shown.end() ? it->second : strTemplate;
        };
        const auto overflows = win::FindTextOverflows(dialog, textOf, GetParam());
        EXPECT_TRUE(overflows.empty()) << Describe(overflows);
    }
    EXPECT_EQ(nMeasured, shown.size());  // every text of the table reached its control
}

// The measure itself: a one-line label is cut by width, a wrapping label by height, a button
// by the room inside its frame; a mnemonic '&' takes no room and "&&" shows one '&'.
TEST_P(TextFitTest, MeasuresWidthsHeightsAndMnemonics) {
    const auto label = [](int nId, int y, int cx, int cy) {
        return win::ControlTemplate{nId, win::ControlKind::Label, "", 0, y, cx,
                                    cy,  win::WS_VISIBLE};
    };
    const win::DialogTemplate dialog{
        1,
        0,
        100,
        200,
        "",
        {label(1, 0, 44, 8),
         label(2, 10, 1, 8),
         label(3, 20, 1, 8),
         label(4, 30, 1, 8),
         label(5, 40, 1, 8),
         label(6, 50, 44, 16),
         {7, win::ControlKind::Button, "", 0, 70, 50, 14, win::WS_VISIBLE},
         {8, win::ControlKind::Button, "", 0, 90, 50, 14, win::WS_VISIBLE}}};
    std::string strWords;
    for (int i = 0; i < 20; ++i) {
        strWords += "word ";
    }
    const std::map<int, std::string> texts = {
        {1, "with this one?"}, {2, "with"},        {3, "&w&i&t&h"},          {4, "&"}, {5, "&&"},
        {6, strWords},         {7, "Yes To &All"}, {8, std::string(40, 'W')}};
    const auto overflows = win::FindTextOverflows(
        dialog, [&](int nId, const std::string&) { return texts.at(nId); }, GetParam());
    std::map<int, win::TextOverflow> byId;
    for (const win::TextOverflow& o : overflows) {
        byId.emplace(o.nControlId, o);
    }
    EXPECT_EQ(byId.count(1), 0u) << Describe(overflows);
    EXPECT_EQ(byId.count(7), 0u) << Describe(overflows);
    ASSERT_EQ(byId.count(2) + byId.count(3) + byId.count(5) + byId.count(6) + byId.count(8), 5u)
        << Describe(overflows);
    EXPECT_EQ(byId.count(4), 0u) << "a lone '&' shows nothing";
    EXPECT_EQ(byId.at(2).nNeeded, byId.at(3).nNeeded);
    EXPECT_GT(byId.at(2).nNeeded, byId.at(2).nAvailable);
    EXPECT_GT(byId.at(5).nNeeded, 0);
    // Two lines are given, five are needed.
    EXPECT_GT(byId.at(6).nNeeded, 2 * byId.at(6).nAvailable);
    EXPECT_GT(byId.at(8).nNeeded, byId.at(8).nAvailable);
    EXPECT_EQ(byId.at(8).strText, texts.at(8));
    EXPECT_EQ(byId.at(8).nDialogId, 1u);
    // The wrapping label is cut by height, the others by width.
    EXPECT_TRUE(byId.at(6).bHeight);
    EXPECT_FALSE(byId.at(2).bHeight || byId.at(5).bHeight || byId.at(8).bHeight);
    // The characters to cut are exactly enough: one fewer, and the text is still cut.
    for (const int nId : {2, 6, 8}) {
        SCOPED_TRACE(nId);
        const std::string& strText = texts.at(nId);
        const std::size_t nCut = byId.at(nId).nCharactersToCut;
        ASSERT_GT(nCut, 0u);
        ASSERT_LE(nCut, strText.size());
        const auto overflowsWith = [&](std::size_t nKept) {
            for (const win::TextOverflow& o : win::FindTextOverflows(
                     dialog,
                     [&](int nOther, const std::string&) {
                         return nOther == nId ? strText.substr(0, nKept) : std::string("x");
                     },
                     GetParam())) {
                if (o.nControlId == nId) {
                    return true;
                }
            }
            return false;
        };
        EXPECT_FALSE(overflowsWith(strText.size() - nCut));
        EXPECT_TRUE(overflowsWith(strText.size() - nCut + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, TextFitTest, testing::Values(1.0, 1.5, 2.0),
                         [](const testing::TestParamInfo<double>& info) {
                             return "Scale" + std::to_string(static_cast<int>(info.param * 10));
                         });

}  // namespace
