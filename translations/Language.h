// The language of the tool's texts. The Chinese texts are the source and the default; English comes
// from the translation embedded in every program. One choice for the window and the command-line
// tool alike: --lang, then KRT6080E_LANG, then the system's UI language.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

enum class Language { Chinese, English };

// "zh" or "en" (any case); nothing for anything else.
std::optional<Language> ParseLanguage(const QString& name);

// Chinese for a zh UI language and for the C/POSIX locale (which names no language), English for any
// other; the first of uiLanguages decides.
Language SystemLanguage(const QStringList& uiLanguages);

// Removes "--lang X" or "--lang=X" (the last one counts) from arguments and returns X; nothing when
// absent, an empty text when it has no value.
std::optional<QString> TakeLanguageOption(QStringList& arguments);

struct LanguageChoice {
    Language language = Language::Chinese;
    std::optional<QString> badOption;      // a --lang that is not zh or en: the program stops
    std::optional<QString> badEnvironment; // a KRT6080E_LANG that is not zh or en: ignored
};

// The choice from the option (TakeLanguageOption), the value of KRT6080E_LANG and the system's UI
// languages, in that order.
LanguageChoice ChooseLanguage(const std::optional<QString>& option, const QString& environment,
                              const QStringList& uiLanguages);

// Replaces the translations in force by those of language: the tool's own (none for Chinese, its
// source) and Qt's (qtbase_zh_CN for Chinese, none for English). Needs the application object.
void InstallLanguage(Language language);

// The language installed last; Chinese before any.
Language CurrentLanguage();

// "zh_CN" or "en", as a log names it.
QString LanguageCode(Language language);

// The start of a program: takes --lang out of arguments, chooses with the environment and the
// system, installs. The messages about a bad value are in the installed language.
struct LanguageSetup {
    Language language;
    QString error;   // a bad --lang: the program stops with a usage error
    QString warning; // a bad KRT6080E_LANG
};
LanguageSetup SetUpLanguage(QStringList& arguments);
