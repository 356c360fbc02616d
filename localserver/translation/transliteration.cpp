/*
 * Spells a word in the other alphabet with the help of two tables. Latin to Cyrillic matches
 * groups of letters greedily from left to right, while Cyrillic to Latin looks up one letter at a
 * time. Both work on a lower-cased copy, so capitals are lost in the result.
 */
#include "localserver/translation/transliteration.h"

#include <QHash>

#include <array>
#include <utility>

namespace localserver {

namespace {

// Longest spellings first, so "shch" wins over "sh" and "sh" over "s".
constexpr std::array<std::pair<const char16_t*, const char16_t*>, 44> kLatinToCyrillic{{
    {u"shch", u"щ"}, {u"sch", u"ш"}, {u"sh", u"ш"}, {u"ch", u"ч"}, {u"zh", u"ж"}, {u"kh", u"х"},
    {u"ts", u"ц"},   {u"ya", u"я"},  {u"yu", u"ю"}, {u"yo", u"ё"}, {u"th", u"т"}, {u"ph", u"ф"},
    {u"ck", u"к"},   {u"ee", u"и"},  {u"oo", u"у"}, {u"a", u"а"},  {u"b", u"б"},  {u"c", u"к"},
    {u"d", u"д"},    {u"e", u"е"},   {u"f", u"ф"},  {u"g", u"г"},  {u"h", u"х"},  {u"i", u"и"},
    {u"j", u"дж"},   {u"k", u"к"},   {u"l", u"л"},  {u"m", u"м"},  {u"n", u"н"},  {u"o", u"о"},
    {u"p", u"п"},    {u"q", u"к"},   {u"r", u"р"},  {u"s", u"с"},  {u"t", u"т"},  {u"u", u"у"},
    {u"v", u"в"},    {u"w", u"в"},   {u"x", u"кс"}, {u"y", u"и"},  {u"z", u"з"},  {u"ß", u"сс"},
    {u"æ", u"э"},    {u"ø", u"ё"},
}};

const QHash<QChar, QString>& cyrillicSpellings()
{
    // Built on the first call and shared by later ones. The signs ъ and ь have empty spellings, so
    // they vanish from the output.
    static const QHash<QChar, QString> table = {
        {u'а', "a"},  {u'б', "b"},  {u'в', "v"},    {u'г', "g"}, {u'д', "d"},  {u'е', "e"},
        {u'ё', "yo"}, {u'ж', "zh"}, {u'з', "z"},    {u'и', "i"}, {u'й', "y"},  {u'к', "k"},
        {u'л', "l"},  {u'м', "m"},  {u'н', "n"},    {u'о', "o"}, {u'п', "p"},  {u'р', "r"},
        {u'с', "s"},  {u'т', "t"},  {u'у', "u"},    {u'ф', "f"}, {u'х', "kh"}, {u'ц', "ts"},
        {u'ч', "ch"}, {u'ш', "sh"}, {u'щ', "shch"}, {u'ъ', ""},  {u'ы', "y"},  {u'ь', ""},
        {u'э', "e"},  {u'ю', "yu"}, {u'я', "ya"},   {u'і', "i"}, {u'ї', "yi"}, {u'є', "ye"},
        {u'ґ', "g"},  {u'ў', "u"},
    };
    return table;
}

} // namespace

QString latinToCyrillic(QStringView word)
{
    // Accented letters are spelled as their base letter.
    const QString plain = word.toString().toLower().normalized(QString::NormalizationForm_D);
    QString out;
    qsizetype pos = 0;
    while (pos < plain.size()) {
        bool matched = false;
        // The first row that fits wins, so the table's order decides: "schmidt" takes "sch" as ш
        // before "s" is tried, then м, и, д and т follow, giving "шмидт".
        for (const auto& [latin, cyrillic] : kLatinToCyrillic) {
            const QStringView spelling(latin);
            if (QStringView(plain).sliced(pos).startsWith(spelling)) {
                out += QStringView(cyrillic);
                pos += spelling.size();
                matched = true;
                break;
            }
        }
        if (!matched) {
            if (plain.at(pos) == u'-') {
                out += u'-';
            }
            // Steps over a character no row fits, or the loop would never end. "é" was split into
            // e and a combining mark; the e is spelled and the mark is passed over here.
            ++pos;
        }
    }
    return out;
}

QString cyrillicToLatin(QStringView word)
{
    QString out;
    for (const QChar ch : word.toString().toLower()) {
        // value() gives an empty string for a character outside the table, which drops it.
        out += ch == u'-' ? QString(ch) : cyrillicSpellings().value(ch);
    }
    return out;
}

} // namespace localserver
