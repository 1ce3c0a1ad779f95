#pragma once

#include <array>
#include <cstdint>

namespace veltrane {

// Identifiers of the address book. A person's record identifier is unique in its book and
// ascending in creation order; the property identifiers name the sixteen fields a person may hold.
using ABRecordID = std::int32_t;
using ABPropertyID = std::int32_t;

inline constexpr ABRecordID kABRecordInvalidID = -1;

// These numbers are the keys of every stored and uploaded contact record, so they are fixed for
// good: changing one would make old snapshots and server copies read as other fields.
inline constexpr ABPropertyID kABPersonFirstNameProperty = 1;
inline constexpr ABPropertyID kABPersonMiddleNameProperty = 2;
inline constexpr ABPropertyID kABPersonLastNameProperty = 3;
inline constexpr ABPropertyID kABPersonOrganizationProperty = 4;
inline constexpr ABPropertyID kABPersonNoteProperty = 5;
inline constexpr ABPropertyID kABPersonJobTitleProperty = 6;
inline constexpr ABPropertyID kABPersonDepartmentProperty = 7;
inline constexpr ABPropertyID kABPersonNicknameProperty = 8;
inline constexpr ABPropertyID kABPersonModificationDateProperty = 9;
inline constexpr ABPropertyID kABPersonBirthdayProperty = 10;
inline constexpr ABPropertyID kABPersonPhoneProperty = 11;
inline constexpr ABPropertyID kABPersonURLProperty = 12;
inline constexpr ABPropertyID kABPersonInstantMessageProperty = 13;
inline constexpr ABPropertyID kABPersonDateProperty = 14;
inline constexpr ABPropertyID kABPersonEmailProperty = 15;
inline constexpr ABPropertyID kABPersonAddressProperty = 16;

// Fields the book keeps that contact records do not carry (a backup holds the sixteen above).
inline constexpr ABPropertyID kABPersonPrefixProperty = 17;
inline constexpr ABPropertyID kABPersonSuffixProperty = 18;
inline constexpr std::array<ABPropertyID, 2> kABPersonBookOnlyTextProperties { kABPersonPrefixProperty,
    kABPersonSuffixProperty };

// The single-valued fields, in the order a contact record lists them.
inline constexpr std::array<ABPropertyID, 10> kABPersonSingleValueProperties { kABPersonFirstNameProperty,
    kABPersonMiddleNameProperty, kABPersonLastNameProperty, kABPersonOrganizationProperty, kABPersonNoteProperty,
    kABPersonJobTitleProperty, kABPersonDepartmentProperty, kABPersonNicknameProperty,
    kABPersonModificationDateProperty, kABPersonBirthdayProperty };

// The eight single-valued text fields (everything above but the two dates).
inline constexpr std::array<ABPropertyID, 8> kABPersonTextProperties { kABPersonFirstNameProperty,
    kABPersonMiddleNameProperty, kABPersonLastNameProperty, kABPersonOrganizationProperty, kABPersonNoteProperty,
    kABPersonJobTitleProperty, kABPersonDepartmentProperty, kABPersonNicknameProperty };

// The multi-valued fields, in the order a contact record lists them.
inline constexpr std::array<ABPropertyID, 6> kABPersonMultiValueProperties { kABPersonPhoneProperty,
    kABPersonURLProperty, kABPersonInstantMessageProperty, kABPersonDateProperty, kABPersonEmailProperty,
    kABPersonAddressProperty };

// What a field's values are: text, a date, or a dictionary of texts (instant messaging, address).
enum class ABValueKind { Text, Date, Dictionary, None };

constexpr ABValueKind valueKindOfProperty(ABPropertyID property)
{
    switch (property) {
    case kABPersonModificationDateProperty:
    case kABPersonBirthdayProperty:
    case kABPersonDateProperty:
        return ABValueKind::Date;
    case kABPersonInstantMessageProperty:
    case kABPersonAddressProperty:
        return ABValueKind::Dictionary;
    case kABPersonFirstNameProperty:
    case kABPersonMiddleNameProperty:
    case kABPersonLastNameProperty:
    case kABPersonOrganizationProperty:
    case kABPersonNoteProperty:
    case kABPersonJobTitleProperty:
    case kABPersonDepartmentProperty:
    case kABPersonNicknameProperty:
    case kABPersonPrefixProperty:
    case kABPersonSuffixProperty:
    case kABPersonPhoneProperty:
    case kABPersonURLProperty:
    case kABPersonEmailProperty:
        return ABValueKind::Text;
    default:
        return ABValueKind::None;
    }
}

constexpr bool isMultiValueProperty(ABPropertyID property)
{
    for (auto multi : kABPersonMultiValueProperties)
        if (multi == property)
            return true;
    return false;
}

// Sub-keys of an instant-messaging entry's dictionary.
inline constexpr const char* kABPersonInstantMessageServiceKey = "service";
inline constexpr const char* kABPersonInstantMessageUsernameKey = "username";

// Services an instant-messaging entry names (other services are kept as written).
inline constexpr const char* kABPersonInstantMessageServiceAIM = "AIM";
inline constexpr const char* kABPersonInstantMessageServiceICQ = "ICQ";
inline constexpr const char* kABPersonInstantMessageServiceJabber = "Jabber";
inline constexpr const char* kABPersonInstantMessageServiceMSN = "MSN";
inline constexpr const char* kABPersonInstantMessageServiceYahoo = "Yahoo";
inline constexpr const char* kABPersonInstantMessageServiceGoogleTalk = "GoogleTalk";
inline constexpr const char* kABPersonInstantMessageServiceSkype = "Skype";
inline constexpr const char* kABPersonInstantMessageServiceQQ = "QQ";
inline constexpr const char* kABPersonInstantMessageServiceGaduGadu = "GaduGadu";

// Sub-keys of an address entry's dictionary, in the order a postal address lists them.
inline constexpr const char* kABPersonAddressPOBoxKey = "poBox";
inline constexpr const char* kABPersonAddressExtendedKey = "extendedAddress"; // flat, building, c/o
inline constexpr const char* kABPersonAddressStreetKey = "street";
inline constexpr const char* kABPersonAddressCityKey = "city";
inline constexpr const char* kABPersonAddressStateKey = "region";
inline constexpr const char* kABPersonAddressZIPKey = "postalCode";
inline constexpr const char* kABPersonAddressCountryKey = "country";

// Raw entry labels as the book stores them; AddressBook::localizedLabel gives the shown text.
inline constexpr const char* kABHomeLabel = "home";
inline constexpr const char* kABWorkLabel = "work";
inline constexpr const char* kABOtherLabel = "other";
inline constexpr const char* kABPersonPhoneMobileLabel = "mobile";
inline constexpr const char* kABPersonPhoneMainLabel = "main";
inline constexpr const char* kABPersonPhoneHomeFAXLabel = "homefax";
inline constexpr const char* kABPersonPhoneWorkFAXLabel = "workfax";
inline constexpr const char* kABPersonPhonePagerLabel = "pager";
inline constexpr const char* kABPersonHomePageLabel = "homepage";
inline constexpr const char* kABPersonAnniversaryLabel = "anniversary";

} // namespace veltrane
