#pragma once

#include <QStringList>

#include <functional>

#include "common/mSettings.h"
#include "testsupport/editor/SuiteSettingsTest.h"
#include "common/tests/printers.h"
#include "tamrel/cDefaultStrings.h"
#include "tamrel/mDataFile.h"
#include "tamrel/mProgramSettings.h"

namespace tamrel::test {

// The main window's steps the document calls, recorded.
class FakeWindow : public DataFileWindow {
public:
    void ProgressStart(const QString& strCaption, int lngMax) override
    {
        calls << QStringLiteral("progress %1 %2").arg(strCaption).arg(lngMax);
    }
    void ProgressIncrease() override
    {
        ++progressSteps;
        if (onProgress)
            onProgress();
    }
    void ProgressFinish() override { calls << QStringLiteral("finish"); }
    void BuildCategoryTree() override { calls << QStringLiteral("tree"); }
    void ResetUndoRedo() override { calls << QStringLiteral("undo reset"); }
    void ClearDataFileModified() override { calls << QStringLiteral("saved"); }

    QStringList calls;
    int progressSteps = 0;
    std::function<void()> onProgress; // what happens meanwhile, at each step

};

// The suite's sandboxed settings world as the program Tamrel, with its
// built-in texts, the default comment prefix and key colours, and no host
// files; the program-wide state comes back after each test.
class TamrelTest : public orvane::test::SuiteSettingsTest {
protected:
    void SetUp() override
    {
        SuiteSettingsTest::SetUp();
        program.section = program.title = QStringLiteral("Tamrel");
        CreateProfile(program.section);
        const cDefaultStrings strings;
        for (int id = 0; id < 10000; ++id)
            if (const QString text = strings.GetDefaultString(id); !text.isEmpty())
                program.defaultStrings.insert(id, text);
        m_useDefaultLanguage = UseDefaultLanguage;
        UseDefaultLanguage = 1;
        m_wincmd = WincmdIni;
        WincmdIni.clear();
        WcxftpIni.clear();
        CommentString = QStringLiteral(",");
        CommentStringLength = 1;
        ResolutionSectionName = QStringLiteral("1280x1024 (8x16)");
        WincmdActiveKeyColor = 16711680;
        WcxftpActiveKeyColor = 255;
        InactiveKeyColor = 8421504;
        ReadOnlyListedKeys = 0;
    }
    void TearDown() override
    {
        UseDefaultLanguage = m_useDefaultLanguage;
        WincmdIni = m_wincmd;
        WcxftpIni.clear();
        SuiteSettingsTest::TearDown();
    }

private:
    int m_useDefaultLanguage = 0;
    QString m_wincmd;
};

} // namespace tamrel::test
