/*
 * Answers lookups on two constant tables, one with dialling data per country and one that links
 * geographic ids, Qt territories and country codes. The dialling table is searched by halving on
 * the text of its first column, and FindCountryByNumber builds on that search by trying ever
 * longer beginnings of a number. The smaller geographic table is scanned from the top in either
 * direction. Lookups do not fail loudly: a miss gives an empty record, an empty text or
 * cGeoIdNotAvailable, which callers have to test for. Nothing here changes after it is built, so
 * the order of calls does not matter.
 */
#include "unit_Countrylist2015.h"

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// Rows are ordered by the text of the first column, not by its number: "124" comes before "20",
// and "2691" stands between "269" and "27". That column identifies the row and may differ from the
// country code in the third, as with Canada ("107", code 1), Vatican City ("379", code 39) and
// Kazakhstan ("705", code 7). Put a new row at its place in text order and give it an unused first
// column, or the build stops at the static_assert below. The texts are literals, so views in a
// copied row stay valid.
constexpr TCountryDialRecord cCountryDialTable[] = {
    {u"1", u"United States", 1, u"G", u"", u"S011EFG"},
    {u"101", u"Anguilla", 1, u"G", u"1FG", u"011EFG"},
    {u"102", u"Antigua and Barbuda", 1, u"G", u"1FG", u"011EFG"},
    {u"103", u"Bahamas", 1, u"G", u"1FG", u"011EFG"},
    {u"104", u"Barbados", 1, u"G", u"1FG", u"011EFG"},
    {u"105", u"Bermuda", 1, u"G", u"1FG", u"011EFG"},
    {u"106", u"British Virgin Islands", 1, u"G", u"1FG", u"011EFG"},
    {u"107", u"Canada", 1, u"G", u"1FG", u"011EFG"},
    {u"108", u"Cayman Islands", 1, u"G", u"1FG", u"011EFG"},
    {u"109", u"Dominica", 1, u"G", u"1FG", u"011EFG"},
    {u"110", u"Dominican Republic", 1, u"G", u"1FG", u"011EFG"},
    {u"111", u"Grenada", 1, u"G", u"1FG", u"011EFG"},
    {u"112", u"Jamaica", 1, u"G", u"1FG", u"011EFG"},
    {u"113", u"Montserrat", 1, u"G", u"1FG", u"011EFG"},
    {u"115", u"Saint Kitts and Nevis", 1, u"G", u"1FG", u"011EFG"},
    {u"116", u"Saint Vincent and the Grenadines", 1, u"G", u"1FG", u"0EFG"},
    {u"117", u"Trinidad and Tobago", 1, u"G", u"1FG", u"011EFG"},
    {u"118", u"Turks and Caicos Islands", 1, u"G", u"1FG", u"0EFG"},
    {u"121", u"Puerto Rico", 1, u"G", u"1FG", u"011EFG"},
    {u"122", u"Saint Lucia", 1, u"G", u"1FG", u"011EFG"},
    {u"123", u"United States Virgin Islands", 1, u"G", u"1FG", u"011EFG"},
    {u"124", u"Guam", 1, u"G", u"1FG", u"011EFG"},
    {u"20", u"Egypt", 20, u"G", u"0FG", u"00EFG"},
    {u"212", u"Morocco", 212, u"G", u"0FG", u"00EFG"},
    {u"213", u"Algeria", 213, u"G", u"0FG", u"00EFG"},
    {u"216", u"Tunisia", 216, u"G", u"", u"00EFG"},
    {u"218", u"Libya", 218, u"G", u"0FG", u"00EFG"},
    {u"220", u"Gambia", 220, u"G", u"", u"00EFG"},
    {u"221", u"Senegal", 221, u"G", u"", u"00EFG"},
    {u"222", u"Mauritania", 222, u"G", u"", u"00EFG"},
    {u"223", u"Mali", 223, u"G", u"", u"00EFG"},
    {u"224", u"Guinea", 224, u"G", u"", u"00EFG"},
    {u"225", u"Cote d'Ivoire", 225, u"G", u"", u"00EFG"},
    {u"226", u"Burkina Faso", 226, u"G", u"", u"00EFG"},
    {u"227", u"Niger", 227, u"G", u"", u"00EFG"},
    {u"228", u"Togo", 228, u"G", u"", u"00EFG"},
    {u"229", u"Benin", 229, u"G", u"", u"00EFG"},
    {u"230", u"Mauritius", 230, u"G", u"", u"00EFG"},
    {u"231", u"Liberia", 231, u"G", u"", u"0EFG"},
    {u"232", u"Sierra Leone", 232, u"G", u"", u"00EFG"},
    {u"233", u"Ghana", 233, u"G", u"", u"00EFG"},
    {u"234", u"Nigeria", 234, u"G", u"0FG", u"009EFG"},
    {u"235", u"Chad", 235, u"G", u"", u"15EFG"},
    {u"236", u"Central African Republic", 236, u"G", u"", u"19EFG"},
    {u"237", u"Cameroon", 237, u"G", u"", u"00EFG"},
    {u"238", u"Cape Verde", 238, u"G", u"", u"0EFG"},
    {u"239", u"Sao Tome and Principe", 239, u"G", u"", u"00EFG"},
    {u"240", u"Equatorial Guinea", 240, u"G", u"", u"00EFG"},
    {u"241", u"Gabon", 241, u"G", u"", u"00EFG"},
    {u"242", u"Congo", 242, u"G", u"", u"00EFG"},
    {u"243", u"Congo (DRC)", 243, u"G", u"", u"00EFG"},
    {u"244", u"Angola", 244, u"G", u"0FG", u"00EFG"},
    {u"245", u"Guinea-Bissau", 245, u"G", u"", u"099EFG"},
    {u"246", u"Diego Garcia", 246, u"G", u"", u"00EFG"},
    {u"247", u"Ascension Island", 247, u"G", u"", u"01EFG"},
    {u"248", u"Seychelles", 248, u"G", u"", u"00EFG"},
    {u"249", u"Sudan", 249, u"G", u"0FG", u"00EFG"},
    {u"250", u"Rwanda", 250, u"G", u"", u"00EFG"},
    {u"251", u"Ethiopia", 251, u"G", u"0FG", u"00EFG"},
    {u"252", u"Somalia", 252, u"G", u"", u"19EFG"},
    {u"253", u"Djibouti", 253, u"G", u"", u"00EFG"},
    {u"254", u"Kenya", 254, u"G", u"0FG", u"000EFG"},
    {u"255", u"Tanzania", 255, u"G", u"0FG", u"000EFG"},
    {u"256", u"Uganda", 256, u"G", u"0FG", u"000EFG"},
    {u"257", u"Burundi", 257, u"G", u"", u"00EFG"},
    {u"258", u"Mozambique", 258, u"G", u"", u"00EFG"},
    {u"260", u"Zambia", 260, u"G", u"0FG", u"00EFG"},
    {u"261", u"Madagascar", 261, u"G", u"", u"00EFG"},
    {u"262", u"Reunion", 262, u"G", u"0FG", u"00EFG"},
    {u"263", u"Zimbabwe", 263, u"G", u"0FG", u"00EFG"},
    {u"264", u"Namibia", 264, u"G", u"0FG", u"00EFG"},
    {u"265", u"Malawi", 265, u"G", u"", u"101EFG"},
    {u"266", u"Lesotho", 266, u"G", u"", u"00EFG"},
    {u"267", u"Botswana", 267, u"G", u"0FG", u"00EFG"},
    {u"268", u"Swaziland", 268, u"G", u"", u"00EFG"},
    {u"269", u"Mayotte", 269, u"G", u"", u"00EFG"},
    {u"2691", u"Comoros", 269, u"G", u"", u"10EFG"},
    {u"27", u"South Africa", 27, u"G", u"0FG", u"09EFG"},
    {u"290", u"Saint Helena", 290, u"G", u"", u"00EFG"},
    {u"291", u"Eritrea", 291, u"G", u"0FG", u"00EFG"},
    {u"297", u"Aruba", 297, u"G", u"", u"00EFG"},
    {u"298", u"Faroe Islands", 298, u"G", u"", u"00EFG"},
    {u"299", u"Greenland", 299, u"G", u"", u"009EFG"},
    {u"30", u"Greece", 30, u"G", u"", u"00EFG"},
    {u"31", u"Netherlands", 31, u"G", u"0FG", u"00EFG"},
    {u"32", u"Belgium", 32, u"0FG", u"0FG", u"00EFG"},
    {u"33", u"France", 33, u"0IG", u"0IG", u"SEFG"},
    {u"34", u"Spain", 34, u"G", u"", u"00EFG"},
    {u"350", u"Gibraltar", 350, u"G", u"", u"00EFG"},
    {u"351", u"Portugal", 351, u"G", u"", u"00EFG"},
    {u"352", u"Luxembourg", 352, u"G", u"", u"00EFG"},
    {u"353", u"Ireland", 353, u"G", u"0FG", u"00EFG"},
    {u"354", u"Iceland", 354, u"G", u"0FG", u"00EFG"},
    {u"355", u"Albania", 355, u"G", u"0FG", u"00EFG"},
    {u"356", u"Malta", 356, u"G", u"", u"00EFG"},
    {u"357", u"Cyprus", 357, u"G", u"", u"00EFG"},
    {u"358", u"Finland", 358, u"G", u"0FG", u"00EFG"},
    {u"359", u"Bulgaria", 359, u"G", u"0FG", u"00EFG"},
    {u"36", u"Hungary", 36, u"G", u"06,FG", u"00EFG"},
    {u"370", u"Lithuania", 370, u"G", u"8FG", u"810EFG"},
    {u"371", u"Latvia", 371, u"G", u"8FG", u"00EFG"},
    {u"372", u"Estonia", 372, u"G", u"0FG", u"00EFG"},
    {u"373", u"Moldova", 373, u"G", u"8FG", u"810EFG"},
    {u"374", u"Armenia", 374, u"G", u"0FG", u"00EFG"},
    {u"375", u"Belarus", 375, u"G", u"8FG", u"810EFG"},
    {u"376", u"Andorra", 376, u"G", u"", u"00EFG"},
    {u"377", u"Monaco", 377, u"G", u"", u"00EFG"},
    {u"378", u"San Marino", 378, u"G", u"", u"00EFG"},
    {u"379", u"Vatican City", 39, u"G", u"", u"00EFG"},
    {u"380", u"Ukraine", 380, u"G", u"8FG", u"810EFG"},
    {u"381", u"Serbia", 381, u"G", u"0FG", u"99EFG"},
    {u"382", u"Montenegro", 382, u"G", u"0FG", u"99EFG"},
    {u"385", u"Croatia", 385, u"G", u"0FG", u"00EFG"},
    {u"386", u"Slovenia", 386, u"G", u"0FG", u"00EFG"},
    {u"387", u"Bosnia and Herzegovina", 387, u"G", u"0FG", u"00EFG"},
    {u"389", u"Macedonia", 389, u"G", u"0FG", u"00EFG"},
    {u"39", u"Italy", 39, u"G", u"", u"00EFG"},
    {u"40", u"Romania", 40, u"G", u"0FG", u"00EFG"},
    {u"41", u"Switzerland", 41, u"G", u"0FG", u"00EFG"},
    {u"420", u"Czech Republic", 420, u"G", u"", u"00EFG"},
    {u"421", u"Slovakia", 421, u"G", u"0FG", u"00EFG"},
    {u"423", u"Liechtenstein", 423, u"G", u"", u"00EFG"},
    {u"43", u"Austria", 43, u"G", u"0FG", u"00EFG"},
    {u"44", u"United Kingdom", 44, u"G", u"0FG", u"00EFG"},
    {u"441", u"Channel Islands", 44, u"G", u"0FG", u"00EFG"},
    {u"442", u"Guernsey", 44, u"G", u"0FG", u"00EFG"},
    {u"443", u"Jersey", 44, u"G", u"0FG", u"00EFG"},
    {u"444", u"Isle of Man", 44, u"G", u"0FG", u"00EFG"},
    {u"45", u"Denmark", 45, u"G", u"", u"00EFG"},
    {u"46", u"Sweden", 46, u"G", u"0FG", u"00EFG"},
    {u"47", u"Norway", 47, u"G", u"", u"00EFG"},
    {u"471", u"Svalbard and Jan Mayen", 47, u"G", u"", u"00EFG"},
    {u"48", u"Poland", 48, u"G", u"0FG", u"00EFG"},
    {u"49", u"Germany", 49, u"G", u"0FG", u"00EFG"},
    {u"500", u"Falkland Islands", 500, u"G", u"", u"0EFG"},
    {u"501", u"Belize", 501, u"G", u"", u"00EFG"},
    {u"502", u"Guatemala", 502, u"G", u"", u"00EFG"},
    {u"503", u"El Salvador", 503, u"G", u"", u"0EFG"},
    {u"504", u"Honduras", 504, u"G", u"", u"00EFG"},
    {u"505", u"Nicaragua", 505, u"G", u"0FG", u"00EFG"},
    {u"506", u"Costa Rica", 506, u"G", u"", u"00EFG"},
    {u"507", u"Panama", 507, u"G", u"", u"00EFG"},
    {u"508", u"Saint Pierre and Miquelon", 508, u"G", u"", u"00EFG"},
    {u"509", u"Haiti", 509, u"G", u"", u"00EFG"},
    {u"51", u"Peru", 51, u"G", u"0FG", u"00EFG"},
    {u"52", u"Mexico", 52, u"G", u"01FG", u"00EFG"},
    {u"53", u"Cuba", 53, u"G", u"0FG", u"119EFG"},
    {u"5399", u"Guantanamo Bay", 53, u"G", u"0FG", u"00EFG"},
    {u"54", u"Argentina", 54, u"G", u"0FG", u"00EFG"},
    {u"55", u"Brazil", 55, u"G", u"0LFG", u"00MEFG"},
    {u"56", u"Chile", 56, u"G", u"", u"00EFG"},
    {u"57", u"Colombia", 57, u"G", u"09FG", u"009EFG"},
    {u"58", u"Venezuela", 58, u"G", u"0FG", u"00EFG"},
    {u"590", u"Guadeloupe", 590, u"G", u"0FG", u"00EFG"},
    {u"591", u"Bolivia", 591, u"G", u"0FG", u"00EFG"},
    {u"592", u"Guyana", 592, u"G", u"0FG", u"001EFG"},
    {u"593", u"Ecuador", 593, u"G", u"0FG", u"00EFG"},
    {u"594", u"French Guiana", 594, u"G", u"0FG", u"00EFG"},
    {u"595", u"Paraguay", 595, u"G", u"0FG", u"00EFG"},
    {u"596", u"Martinique", 596, u"G", u"0FG", u"00EFG"},
    {u"597", u"Suriname", 597, u"G", u"", u"00EFG"},
    {u"598", u"Uruguay", 598, u"G", u"0FG", u"00EFG"},
    {u"599", u"Netherlands Antilles", 599, u"G", u"0FG", u"00EFG"},
    {u"60", u"Malaysia", 60, u"G", u"0FG", u"00EFG"},
    {u"61", u"Australia", 61, u"G", u"0FG", u"0011EFG"},
    {u"6101", u"Cocos (Keeling) Islands", 61, u"G", u"0FG", u"00EFG"},
    {u"6102", u"Christmas Island", 61, u"G", u"0FG", u"00EFG"},
    {u"62", u"Indonesia", 62, u"G", u"0FG", u"001EFG"},
    {u"63", u"Philippines", 63, u"G", u"0FG", u"00EFG"},
    {u"64", u"New Zealand", 64, u"G", u"0FG", u"00EFG"},
    {u"65", u"Singapore", 65, u"G", u"", u"001EFG"},
    {u"66", u"Thailand", 66, u"G", u"0FG", u"001EFG"},
    {u"670", u"Timor-Leste", 670, u"G", u"", u"00EFG"},
    {u"6701", u"Rota Island", 670, u"G", u"1FG", u"011EFG"},
    {u"6702", u"Saipan Island", 670, u"G", u"1FG", u"011EFG"},
    {u"6703", u"Tinian Island", 670, u"G", u"1FG", u"011EFG"},
    {u"6704", u"Northern Mariana Islands", 670, u"G", u"1FG", u"011EFG"},
    {u"672", u"Australian Antarctic Territory", 672, u"G", u"", u"0101EFG"},
    {u"6721", u"Norfolk Island", 672, u"G", u"", u"00EFG"},
    {u"673", u"Brunei", 673, u"G", u"0FG", u"00EFG"},
    {u"674", u"Nauru", 674, u"G", u"", u"00EFG"},
    {u"675", u"Papua New Guinea", 675, u"G", u"", u"05EFG"},
    {u"676", u"Tonga", 676, u"G", u"", u"00EFG"},
    {u"677", u"Solomon Islands", 677, u"G", u"", u"00EFG"},
    {u"678", u"Vanuatu", 678, u"G", u"", u"00EFG"},
    {u"679", u"Fiji", 679, u"G", u"", u"05EFG"},
    {u"680", u"Palau", 680, u"G", u"", u"00EFG"},
    {u"681", u"Wallis and Futuna", 681, u"G", u"", u"00EFG"},
    {u"682", u"Cook Islands", 682, u"G", u"", u"00EFG"},
    {u"683", u"Niue", 683, u"G", u"", u"00EFG"},
    {u"684", u"American Samoa", 684, u"G", u"", u"1EFG"},
    {u"685", u"Samoa", 685, u"G", u"", u"0EFG"},
    {u"686", u"Kiribati", 686, u"G", u"", u"00EFG"},
    {u"687", u"New Caledonia", 687, u"G", u"", u"00EFG"},
    {u"688", u"Tuvalu", 688, u"G", u"", u"00EFG"},
    {u"689", u"French Polynesia", 689, u"G", u"", u"00EFG"},
    {u"690", u"Tokelau", 690, u"G", u"", u"00EFG"},
    {u"691", u"Micronesia", 691, u"G", u"", u"011EFG"},
    {u"692", u"Marshall Islands", 692, u"G", u"1FG", u"011EFG"},
    {u"7", u"Russia", 7, u"G", u"8WFG", u"8W10EFG"},
    {u"705", u"Kazakhstan", 7, u"G", u"8FG", u"810EFG"},
    {u"800", u"International Freephone Service", 800, u"", u"", u""},
    {u"81", u"Japan", 81, u"G", u"0FG", u"010EFG"},
    {u"82", u"Korea", 82, u"G", u"0FG", u""},
    {u"84", u"Vietnam", 84, u"G", u"0FG", u"00EFG"},
    {u"850", u"North Korea", 850, u"G", u"", u"00EFG"},
    {u"852", u"Hong Kong SAR", 852, u"G", u"", u"001EFG"},
    {u"853", u"Macao SAR", 853, u"G", u"", u"00EFG"},
    {u"855", u"Cambodia", 855, u"G", u"0FG", u"00EFG"},
    {u"856", u"Laos", 856, u"G", u"", u"14EFG"},
    {u"86", u"China", 86, u"G", u"0FG", u"00EFG"},
    {u"870", u"INMARSAT", 870, u"00EFG#", u"00EFG#", u"00EFG#"},
    {u"871", u"INMARSAT (Atlantic-East)", 871, u"G", u"00FG", u"00EFG"},
    {u"872", u"INMARSAT (Pacific)", 872, u"G", u"00FG", u"00EFG"},
    {u"873", u"INMARSAT (Indian)", 873, u"G", u"00FG", u"00EFG"},
    {u"874", u"INMARSAT (Atlantic-West)", 874, u"G", u"00FG", u"00EFG"},
    {u"880", u"Bangladesh", 880, u"G", u"0FG", u"00EFG"},
    {u"886", u"Taiwan", 886, u"G", u"0FG", u""},
    {u"90", u"Turkey", 90, u"G", u"0FG", u"00EFG"},
    {u"91", u"India", 91, u"G", u"0FG", u"00EFG"},
    {u"92", u"Pakistan", 92, u"G", u"0FG", u"00EFG"},
    {u"93", u"Afghanistan", 93, u"G", u"0FG", u"00EFG"},
    {u"94", u"Sri Lanka", 94, u"G", u"0FG", u"00EFG"},
    {u"95", u"Myanmar", 95, u"G", u"", u"0EFG"},
    {u"960", u"Maldives", 960, u"G", u"", u"00EFG"},
    {u"961", u"Lebanon", 961, u"G", u"0FG", u"00EFG"},
    {u"962", u"Jordan", 962, u"G", u"0FG", u"00EFG"},
    {u"963", u"Syria", 963, u"G", u"0FG", u"00EFG"},
    {u"964", u"Iraq", 964, u"G", u"", u"00EFG"},
    {u"965", u"Kuwait", 965, u"G", u"", u"00EFG"},
    {u"966", u"Saudi Arabia", 966, u"G", u"0FG", u"00EFG"},
    {u"967", u"Yemen", 967, u"G", u"0FG", u"00EFG"},
    {u"968", u"Oman", 968, u"G", u"", u"00EFG"},
    {u"970", u"Palestinian Authority", 970, u"G", u"0FG", u"00EFG"},
    {u"971", u"United Arab Emirates", 971, u"G", u"0FG", u"00EFG"},
    {u"972", u"Israel", 972, u"G", u"0FG", u"00EFG"},
    {u"973", u"Bahrain", 973, u"G", u"", u"0EFG"},
    {u"974", u"Qatar", 974, u"G", u"", u"0EFG"},
    {u"975", u"Bhutan", 975, u"G", u"", u"00EFG"},
    {u"976", u"Mongolia", 976, u"G", u"0FG", u"00EFG"},
    {u"977", u"Nepal", 977, u"G", u"", u"00EFG"},
    {u"98", u"Iran", 98, u"G", u"0FG", u"00EFG"},
    {u"992", u"Tajikistan", 992, u"G", u"8FG", u"810EFG"},
    {u"993", u"Turkmenistan", 993, u"G", u"8FG", u"810EFG"},
    {u"994", u"Azerbaijan", 994, u"G", u"8FG", u"810EFG"},
    {u"995", u"Georgia", 995, u"G", u"8FG", u"810EFG"},
    {u"996", u"Kyrgyzstan", 996, u"G", u"0FG", u"00EFG"},
    {u"998", u"Uzbekistan", 998, u"G", u"8FG", u"810EFG"},
};

// Compares by character code, and a text that is the beginning of another counts as less. "269" is
// less than "2691" because the shared part is equal and 3 characters are fewer than 4; "2691" is
// less than "27" because '6' comes before '7'. The compile-time check and the search both use this
// function, so they cannot disagree on the order; change it and the table may need sorting anew.
constexpr bool TextLess(QStringView aLeft, QStringView aRight) {
    for (qsizetype i = 0; i < aLeft.size() && i < aRight.size(); ++i) {
        if (aLeft[i] != aRight[i]) {
            return aLeft[i] < aRight[i];
        }
    }
    return aLeft.size() < aRight.size();
}

// Comparing neighbours is enough, since the order carries over from one pair to the next. Equal
// entries fail as well, because neither is less than the other, so this also proves that each
// ListEntry occurs once.
constexpr bool IsStrictlyAscending() {
    for (std::size_t i = 1; i < std::size(cCountryDialTable); ++i) {
        if (!TextLess(cCountryDialTable[i - 1].ListEntry, cCountryDialTable[i].ListEntry)) {
            return false;
        }
    }
    return true;
}
// FindCountryDialRecord searches by halving, which needs this order.
static_assert(IsStrictlyAscending(), "country list must be in ascending order of ListEntry");

// The country code is text here, whereas the dialling table holds it as a number. It need not be
// unique: Canada, Jamaica and the United States all have "1", so an id leads to one code but a
// code does not lead back to one id.
struct TGeoIdRecord {
    int GeoId;
    QLocale::Territory Territory;
    QStringView CountryCode;
};

// Geographic ids of the nations whose dialling code is known. 269 is the former state union, which no
// locale names any more.
constexpr TGeoIdRecord cGeoIdTable[] = {
    {6, QLocale::Albania, u"355"},      {10, QLocale::AmericanSamoa, u"1"},    {12, QLocale::Australia, u"61"},
    {14, QLocale::Austria, u"43"},      {21, QLocale::Belgium, u"32"},         {23, QLocale::Bangladesh, u"880"},
    {32, QLocale::Brazil, u"55"},       {37, QLocale::Brunei, u"673"},         {39, QLocale::Canada, u"1"},
    {40, QLocale::Cambodia, u"855"},    {42, QLocale::SriLanka, u"94"},        {45, QLocale::China, u"86"},
    {61, QLocale::Denmark, u"45"},      {68, QLocale::Ireland, u"353"},        {70, QLocale::Estonia, u"372"},
    {75, QLocale::Czechia, u"420"},     {77, QLocale::Finland, u"358"},        {84, QLocale::France, u"33"},
    {94, QLocale::Germany, u"49"},      {108, QLocale::Croatia, u"385"},       {111, QLocale::Indonesia, u"62"},
    {113, QLocale::India, u"91"},       {118, QLocale::Italy, u"39"},          {122, QLocale::Japan, u"81"},
    {124, QLocale::Jamaica, u"1"},      {138, QLocale::Laos, u"856"},          {140, QLocale::Latvia, u"371"},
    {141, QLocale::Lithuania, u"370"},  {145, QLocale::Liechtenstein, u"423"}, {147, QLocale::Luxembourg, u"352"},
    {167, QLocale::Malaysia, u"60"},    {176, QLocale::Netherlands, u"31"},    {177, QLocale::Norway, u"47"},
    {178, QLocale::Nepal, u"977"},      {201, QLocale::Philippines, u"63"},    {215, QLocale::Singapore, u"65"},
    {217, QLocale::Spain, u"34"},       {221, QLocale::Sweden, u"46"},         {242, QLocale::UnitedKingdom, u"44"},
    {244, QLocale::UnitedStates, u"1"}, {251, QLocale::Vietnam, u"84"},        {269, QLocale::AnyTerritory, u"381"},
    {270, QLocale::Montenegro, u"382"}, {271, QLocale::Serbia, u"381"},        {273, QLocale::Curacao, u"599"},
    {302, QLocale::Aruba, u"297"},
};

// The test for empty must come first, because front() may not be called on an empty view.
bool StartsWithDigit(QStringView aText, char16_t aDigit) {
    return !aText.isEmpty() && aText.front() == aDigit;
}

} // namespace

// Hands out a view of the static table, without copying it. It stays valid for as long as the
// program runs, and its rows come in ascending text order of ListEntry, so a caller that wants
// them by name or by number has to sort its own copy.
std::span<const TCountryDialRecord> CountryDialTable() {
    return cCountryDialTable;
}

// Matches the whole ListEntry exactly, not a beginning of it and not the country code: "107" finds
// Canada, while "1" finds the United States. The row is returned by value, so the caller may keep
// it.
TCountryDialRecord FindCountryDialRecord(QStringView aListEntry) {
    const auto* found = std::lower_bound(
        std::begin(cCountryDialTable), std::end(cCountryDialTable), aListEntry,
        [](const TCountryDialRecord& aRow, QStringView aKey) { return TextLess(aRow.ListEntry, aKey); });
    // lower_bound gives the first row that is not less than the key, which need not be a match:
    // for "70" it stops at "705". The entry is therefore compared again. The end test has to come
    // before it, since a key such as "999" lies after the last row and there is nothing to read
    // there.
    if (found != std::end(cCountryDialTable) && found->ListEntry == aListEntry) {
        return *found;
    }
    // An empty record stands for "not found". FindCountryByNumber recognises it by its CountryCode
    // of 0, so no real row may carry that code.
    return {};
}

// Expects digits that begin with the country code, without a plus sign or an international prefix.
// "31201234567" matches at once on "31", the Netherlands; "35312345678" has no row for "35" and
// matches on "353", Ireland. The shortest match wins, so a number starting with "2691" gives the
// row "269" and one starting with "441" gives "44". That is sound for real codes, because no
// three-digit country code in the table begins with a two-digit one.
TCountryDialRecord FindCountryByNumber(QStringView aDigits) {
    // The whole zone 1 and zone 7 share one code each; their other rows are reached by id only.
    if (StartsWithDigit(aDigits, u'1')) {
        // Returning here also keeps the ids of the other zone 1 rows from being taken for dialled
        // digits. In the loop below a number starting with "101" would match the row of Anguilla,
        // whose "101" is merely an id.
        return FindCountryDialRecord(u"1");
    }
    if (StartsWithDigit(aDigits, u'7')) {
        // The same holds for "705": without this return, a number with those first digits would be
        // given the row of Kazakhstan by its id.
        return FindCountryDialRecord(u"7");
    }
    // Lengths start at 2 because the one-digit entries of the table, "1" and "7", are dealt with
    // above. left() gives the whole text when fewer digits are present, so short or empty input
    // needs no test of its own: "3" is looked up as "3" three times and missed.
    for (qsizetype length = 2; length <= 4; ++length) {
        const TCountryDialRecord row = FindCountryDialRecord(aDigits.left(length));
        if (row.CountryCode != 0) {
            return row;
        }
    }
    // Reached when no beginning of the number is a known entry, and also for empty input. The
    // caller sees it by the CountryCode of 0.
    return {};
}

// The key is the numeric country code, such as 31, and not a ListEntry. The codes are kept as text
// because a number would lose the leading zero of "0800". Note that "116" has none, so an entry
// must be compared as it stands, without assuming a zero in front. A country without a list gives
// an empty one, which means that nothing is known about it here.
QStringList GetServiceNumberCodes(quint32 aCountryCode) {
    // Both lists are built on the first call and live until the program ends. Later calls return a
    // QStringList that shares the same data, so calling this often is cheap, and a caller that
    // changes its copy does not alter these.
    static const QStringList netherlands{u"0800"_s, u"0900"_s, u"0906"_s, u"0909"_s, u"116"_s};
    static const QStringList ireland{u"0800"_s, u"0700"_s, u"0707"_s, u"1512"_s, u"1513"_s, u"1514"_s, u"1515"_s,
                                     u"1516"_s, u"1517"_s, u"1518"_s, u"1520"_s, u"1530"_s, u"1540"_s, u"1550"_s,
                                     u"1560"_s, u"1570"_s, u"1580"_s, u"1590"_s, u"1598"_s, u"1599"_s};
    switch (aCountryCode) {
    case 31:
        return netherlands;
    case 353:
        return ireland;
    default:
        return {};
    }
}

// Keeps the digits in their order and drops everything else, including the plus sign. A zero in
// brackets is a digit like any other and stays: "+31 (0)20" becomes "31020". Text without digits
// gives an empty string.
QString DigitsOf(QStringView aText) {
    QString result;
    for (const QChar c : aText) {
        // The range is spelled out because QChar::isDigit also accepts the decimal digits of other
        // scripts, which would never equal an entry of the tables.
        if (c >= u'0' && c <= u'9') {
            result += c;
        }
    }
    return result;
}

// Scans from the top, so the table's order does not affect the result as long as each id occurs
// once. The id 176 gives "31", and both 269 and 271 give "381". An unknown id gives an empty
// string. The code does not tell countries that share it apart: looking up Canada's "1" with
// FindCountryDialRecord gives the row of the United States.
QString GeoIdToCountryCode(int aGeoId) {
    for (const TGeoIdRecord& row : cGeoIdTable) {
        if (row.GeoId == aGeoId) {
            return row.CountryCode.toString();
        }
    }
    return {};
}

// The reverse direction, from a Qt territory to its id: the Netherlands gives 176. A territory the
// table does not list gives cGeoIdNotAvailable, even when the dialling table knows the country, as
// with Egypt. Adding a nation here therefore takes its own row in the geographic table.
int GeoIdOfTerritory(QLocale::Territory aTerritory) {
    // This test must stay ahead of the loop. The row for id 269 carries AnyTerritory as its
    // filler, so a locale without a territory would otherwise match it and be reported as 269.
    if (aTerritory == QLocale::AnyTerritory) {
        return cGeoIdNotAvailable;
    }
    for (const TGeoIdRecord& row : cGeoIdTable) {
        if (row.Territory == aTerritory) {
            return row.GeoId;
        }
    }
    return cGeoIdNotAvailable;
}

// Goes by the region of the system locale, not by where the machine is, and asks for it anew on
// each call. With a Dutch region it gives 176, which GeoIdToCountryCode turns into "31". The
// result may be cGeoIdNotAvailable, so a caller needs a fallback for it.
int GetUserNationGeoId() {
    return GeoIdOfTerritory(QLocale::system().territory());
}
