/*
 * Picks Chinese or English at program start and installs the matching translator. SetUpLanguage
 * runs the steps in order: it takes the option out of the arguments, weighs it against the
 * environment and the system, installs the result and only then words its messages, since tr()
 * looks a text up at the moment of the call. The translators in force and the current language are
 * file-level state that changes only through InstallLanguage.
 */
#include "translations/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {
struct LanguageText {
    // Gives the free functions here a tr() with the context LanguageText; translations are looked
    // up under that name, so renaming the struct would lose them.
    Q_DECLARE_TR_FUNCTIONS(LanguageText)
};

Language current = Language::Chinese;
QTranslator* ownTranslator = nullptr;
QTranslator* qtTranslator = nullptr;

// Nulls the caller's pointer through the reference, so a second call does nothing.
void Remove(QTranslator*& translator) {
    if (!translator) return;
    QCoreApplication::removeTranslator(translator);
    delete translator;
    translator = nullptr;
}

QTranslator* Load(const QString& name, const QString& folder) {
    auto* translator = new QTranslator;
    // When loading or installing fails the result is null, and the texts stay in their source
    // language.
    if (translator->load(name, folder) && QCoreApplication::installTranslator(translator)) return translator;
    delete translator;
    return nullptr;
}
} // namespace

std::optional<Language> ParseLanguage(const QString& name) {
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("zh")) return Language::Chinese;
    if (n == QLatin1String("en")) return Language::English;
    return std::nullopt;
}

Language SystemLanguage(const QStringList& uiLanguages) {
    const QString first = uiLanguages.value(0);
    // An empty list gives an empty first and so Chinese; the prefix test also accepts
    // "zh-Hans-CN".
    if (first.isEmpty() || first == QLatin1String("C") || first == QLatin1String("POSIX") ||
        first.startsWith(QLatin1String("zh"), Qt::CaseInsensitive))
        return Language::Chinese;
    return Language::English;
}

std::optional<QString> TakeLanguageOption(QStringList& arguments) {
    std::optional<QString> value;
    for (qsizetype i = 0; i < arguments.size();) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--lang")) {
            value = i + 1 < arguments.size() ? arguments[i + 1] : QString();
            // After a removal i stays put, because the next argument has slid into its place:
            // {"app", "--lang", "en", "x"} becomes {"app", "x"} with i still 1.
            arguments.remove(i, i + 1 < arguments.size() ? 2 : 1);
        } else if (argument.startsWith(QLatin1String("--lang="))) {
            value = argument.mid(7);
            arguments.remove(i);
        } else {
            ++i;
        }
    }
    return value;
}

LanguageChoice ChooseLanguage(const std::optional<QString>& option, const QString& environment,
                              const QStringList& uiLanguages) {
    LanguageChoice choice;
    choice.language = SystemLanguage(uiLanguages);
    if (!environment.isEmpty()) {
        if (const auto language = ParseLanguage(environment))
            choice.language = *language;
        else
            choice.badEnvironment = environment;
    }
    // A valid option overwrites what came before, a bad one leaves it: environment "en" with
    // option "fr" gives English and badOption "fr".
    if (option) {
        if (const auto language = ParseLanguage(*option))
            choice.language = *language;
        else
            choice.badOption = *option;
    }
    return choice;
}

void InstallLanguage(Language language) {
    Remove(ownTranslator);
    Remove(qtTranslator);
    if (language == Language::English)
        ownTranslator = Load(QStringLiteral("krt6080e_en"), QStringLiteral(":/i18n"));
    else
        qtTranslator =
            Load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    current = language;
}

Language CurrentLanguage() {
    return current;
}

QString LanguageCode(Language language) {
    return language == Language::English ? QStringLiteral("en") : QStringLiteral("zh_CN");
}

LanguageSetup SetUpLanguage(QStringList& arguments) {
    const auto option = TakeLanguageOption(arguments);
    const LanguageChoice choice =
        ChooseLanguage(option, qEnvironmentVariable("KRT6080E_LANG"), QLocale::system().uiLanguages());
    InstallLanguage(choice.language);
    LanguageSetup setup{choice.language, {}, {}};
    if (choice.badOption)
        setup.error = LanguageText::tr("--lang 的值必须是 zh 或 en: \"%1\"").arg(*choice.badOption);
    if (choice.badEnvironment)
        setup.warning = LanguageText::tr("KRT6080E_LANG 的值“%1”无效（应为 zh 或 en），已忽略")
                            .arg(*choice.badEnvironment);
    return setup;
}
