#pragma once

#include <QString>
#include <QStringList>

// Message texts that a text search must treat alike however they are indexed: Chinese, Russian
// and English with emoji (some outside the basic plane, one with a skin tone), full-text query
// syntax as plain text, repeated letters and a single letter.
inline QStringList mixedScriptTexts()
{
    return {
        QStringLiteral("你好世界，明天见"),
        QStringLiteral("Привет, мир! Как дела?"),
        QStringLiteral("Hello there 👋 see you"),
        QStringLiteral("世界很大 world is big"),
        QStringLiteral("Мы идём в кино 🎬🍿"),
        QStringLiteral("好的 ok 👍🏽"),
        QStringLiteral("\"quoted\" AND NEAR(a b) col:val pre* -not"),
        QStringLiteral("aaaa ааа 啊啊啊"),
        QStringLiteral("я"),
        QStringLiteral("😀😀😀 три смайла"),
        QStringLiteral("ёлка Ёжик"),
        QStringLiteral("mixed 中文 и русский and English"),
    };
}
