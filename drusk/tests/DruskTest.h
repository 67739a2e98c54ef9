/*
 * Loads Drusk's non-empty built-in texts into the program's string table and switches the default
 * language on for each test, with the earlier setting put back afterwards.
 */
#pragma once

#include "common/mSettings.h"
#include "testsupport/editor/SuiteSettingsTest.h"
#include "drusk/cDefaultStrings.h"

namespace drusk::test {

// The suite's sandboxed settings world with Drusk's built-in texts in use.
class DruskTest : public orvane::test::SuiteSettingsTest {
protected:
    void SetUp() override
    {
        SuiteSettingsTest::SetUp();
        const cDefaultStrings strings;
        for (int id = 0; id < 10000; ++id)
            if (const QString text = strings.GetDefaultString(id); !text.isEmpty())
                program.defaultStrings.insert(id, text);
        // Saved before it is overwritten, as the setting is a global that outlives the test.
        m_useDefaultLanguage = UseDefaultLanguage;
        UseDefaultLanguage = 1;
    }
    void TearDown() override
    {
        UseDefaultLanguage = m_useDefaultLanguage;
        SuiteSettingsTest::TearDown();
    }

private:
    int m_useDefaultLanguage = 0;
};

} // namespace drusk::test
