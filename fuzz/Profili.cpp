// A profile (INI file) as the profile routines read and rewrite it: what is written is read back.
#include "fuzz/Ambiente.h"
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>

using namespace cellarix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t n)
{
    const QString percorso = fuzz::ScriviFile(QStringLiteral("PROFILO.INI"), dati, n);
    // The names asked: fixed ones and the first section and key the file itself holds.
    QStringList sezioni{QStringLiteral("VASTRO"), QStringLiteral("DITTA")};
    QStringList chiavi{QStringLiteral("Archivi"), QStringLiteral("x")};
    const QString testo = cp1252::decode(fuzz::Dati(dati, n));
    const qsizetype a = testo.indexOf(u'['), c = testo.indexOf(u']', a + 1);
    if (a >= 0 && c > a)
        sezioni << testo.mid(a + 1, c - a - 1);
    const qsizetype u = testo.indexOf(u'=', c + 1);
    const qsizetype r = testo.lastIndexOf(u'\n', u);
    if (u > 0)
        chiavi << testo.mid(r + 1, u - r - 1).trimmed();
    const win::ProfileSnapshot fotografia(percorso);
    for (const QString& s : sezioni)
        for (const QString& k : chiavi) {
            QString letto, fotografato;
            const int l = win::getProfileString(s, k, QStringLiteral("?"), letto, 256, percorso);
            const int f = fotografia.get(s, k, QStringLiteral("?"), fotografato, 256);
            if (l != f || letto != fotografato)
                std::abort();
        }
    // A key written comes back as written, whatever else the file holds: a name a profile can hold
    // (not read as a header, a comment or a value, and in the code page).
    const auto scrivibile = [](const QString& nome) {
        return !nome.isEmpty() && nome == nome.trimmed() && !nome.startsWith(u';') && !nome.startsWith(u'[') &&
               std::none_of(nome.begin(), nome.end(), [](QChar ch) { return ch == u'=' || ch == u']' || ch < u' '; }) &&
               cp1252::decode(cp1252::encode(nome)) == nome;
    };
    if (scrivibile(sezioni.last()) && scrivibile(chiavi.last()) &&
        win::writeProfileString(sezioni.last(), chiavi.last(), QStringLiteral("VALORE"), percorso)) {
        QString letto;
        win::getProfileString(sezioni.last(), chiavi.last(), QString(), letto, 256, percorso);
        if (letto != QStringLiteral("VALORE"))
            std::abort();
    }
    return 0;
}
