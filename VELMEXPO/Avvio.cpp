/*
 * Seeds a default INI file in the Windows folder if none exists, reporting a failed open, write or
 * flush as the same access error.
 */
#include "VELMEXPO/Avvio.h"

#include "platform/win/Windows.h"
#include "shared/config/Configurazione.h"
#include "shared/forms/ErroreSub.h"

#include <QFile>
#include <QFileInfo>

namespace cellarix::velmexpo {

void ScriviVasOpenIni()
{
    const QString nome = win::resolvePath(CartellaWindows + QStringLiteral("VASOPEN.INI"));
    if (QFileInfo::exists(nome))
        return;
    QFile f(nome);
    // Line ends are spelled out because the open below lacks QIODevice::Text, so Qt converts none.
    const QByteArray testo = "[AMBIENTE]\r\nCarica Librerie=SI\r\nCarica Librerie 32=SI\r\nInizializza Gestore=SI\r\n"
                             "Deinizializza Gestore=SI\r\nFiglio di Vastro=NO\r\nEsegui Reset=NO\r\n";
    // QFile buffers writes, so a full byte count is not enough: flush brings out a late failure
    // such as a full disk.
    if (!f.open(QIODevice::Append) || f.write(testo) != testo.size() || !f.flush())
        throw errore::di(errore::AccessoNegato);
}

}  // namespace cellarix::velmexpo
