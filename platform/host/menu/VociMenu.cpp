/*
 * Turns the numbered MENU sections of the configuration file into a sorted list of entries, and an
 * entry's executable text into a file in the programs' folder. The file is scanned directly only
 * to discover the section names; the values are then fetched through the profile functions.
 * nomeProgramma() reduces the text to a bare name, which percorsoProgramma() looks up.
 */
#include "platform/host/menu/VociMenu.h"

#include "platform/win/FileLetto.h"
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace cellarix::menu {

QString fileConfigurazione()
{
    return win::resolvePath(win::windowsDir() + QStringLiteral("/VASTRO.INI"));
}

QList<VoceMenu> leggiVociMenu(const QString& fileIni)
{
    QFile file;
    // A file that cannot be opened gives an empty list, just like one without menu sections.
    if (!win::apriPerLeggere(file, fileIni))
        return {};
    // "[ Menu12 ]" matches with section "Menu12" and number 12; "[MENU]" does not, as at least one
    // digit is required.
    static const QRegularExpression sezioneMenu(QStringLiteral("^\\[\\s*(MENU(\\d+))\\s*\\]$"),
                                                QRegularExpression::CaseInsensitiveOption);
    QList<VoceMenu> voci;
    const QString testo = cp1252::decode(file.readAll());
    for (const QString& riga : testo.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        const QRegularExpressionMatch m = sezioneMenu.match(riga.trimmed());
        if (!m.hasMatch())
            continue;
        const QString sezione = m.captured(1);
        const auto valore = [&](const char* chiave) {
            QString v;
            win::getProfileString(sezione, QString::fromLatin1(chiave), QString(), v, 2048, fileIni);
            return v;
        };
        bool ok = false;
        VoceMenu voce;
        voce.numero = m.captured(2).toInt(&ok);
        // Digits too large for an int, as in MENU99999999999, make the conversion fail and the
        // section is skipped.
        if (!ok)
            continue;
        voce.voce = valore("VoceMenu");
        voce.eseguibile = valore("Eseguibile");
        voce.gruppo = valore("Gruppo");
        voce.separatore = valore("Separatore").trimmed() == QLatin1String("1");
        voci.append(voce);
    }
    // Sorted by number, so MENU2 precedes MENU10; equal numbers, such as MENU1 and MENU01, keep
    // their file order.
    std::stable_sort(voci.begin(), voci.end(), [](const VoceMenu& a, const VoceMenu& b) { return a.numero < b.numero; });
    return voci;
}

QString nomeProgramma(const QString& eseguibile)
{
    QString nome = eseguibile.trimmed();
    // Without a separator both searches give -1, and mid(0) keeps the whole name.
    // "C:\Prog\Ordini.EXE" is cut after index 7 and ends as "Ordini".
    nome = nome.mid(std::max(nome.lastIndexOf(u'\\'), nome.lastIndexOf(u'/')) + 1);
    if (nome.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        nome.chop(4);
    return nome;
}

QString percorsoProgramma(const QString& cartellaProgrammi, const QString& nome)
{
    if (nome.isEmpty())
        return {};
    const QDir cartella(cartellaProgrammi);
    const auto programma = [](const QFileInfo& f) { return f.isFile() && f.isExecutable(); };
    const QFileInfo esatto(cartella.filePath(nome));
    // An exact match wins; only then is the folder searched ignoring case, so "Ordini" can find
    // "ordini".
    if (programma(esatto))
        return esatto.absoluteFilePath();
    for (const QFileInfo& f : cartella.entryInfoList(QDir::Files | QDir::Executable))
        if (f.fileName().compare(nome, Qt::CaseInsensitive) == 0 && programma(f))
            return f.absoluteFilePath();
    return {};
}

}  // namespace cellarix::menu
