#include "APNSwitch/ApnInfo.h"

#include <gtest/gtest.h>

using namespace veltrane;

TEST(ApnInfo, RecordTextIsTheSevenFieldsWithTheGreekSeparatorsAndNoTerminator)
{
    ApnInfo builtIn { "Hexlyn3G-ravelo", "ravelo", "", "", "NO", "", "0" };
    EXPECT_EQ(builtIn.recordText(),
        "Hexlyn3G-ravelo\xCE\xB1ravelo\xCE\xB2\xCE\xB3\xCE\xBBNO\xCE\xBC\xCE\xBD"
        "0");

    ApnInfo full { "办公", "corp.apn", "u", "p&<", "YES", "10.0.0.1", "8080" };
    EXPECT_EQ(full.recordText(), "办公αcorp.apnβuγp&<λYESμ10.0.0.1ν8080");
    EXPECT_EQ(ApnInfo::fromRecordText(full.recordText()), full);
}

TEST(ApnInfo, FieldsAreTakenExactlyAsWrittenAndOnlyYesIsActive)
{
    auto record = ApnInfo::fromRecordText(" d αa βγ λyesμν");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->apnDesc, " d ");
    EXPECT_EQ(record->apn, "a ");
    EXPECT_EQ(record->pwd, " ");
    EXPECT_EQ(record->status, "yes");
    EXPECT_FALSE(record->isActive());
    EXPECT_EQ(record->port, "");
    // A separator that belongs to an earlier field shows up later again: the first one counts.
    auto passwordWithAlpha = ApnInfo::fromRecordText("dαaβuγpαλNOμν0");
    ASSERT_TRUE(passwordWithAlpha);
    EXPECT_EQ(passwordWithAlpha->pwd, "pα");
}

TEST(ApnInfo, TextsThatAreNotRecordsAreRefused)
{
    const std::string malformed[] = {
        "", "plain text",
        "dαaβuγpλNOμ0", // no ν
        "dβaαuγpλNOμν0", // α and β swapped
        "dαaβuγpλNOνμ0", // μ after ν
        "dγαaβuγpλNOμν0", // a γ in the description comes before α
    };
    for (auto& text : malformed)
        EXPECT_FALSE(ApnInfo::fromRecordText(text)) << text;
}
