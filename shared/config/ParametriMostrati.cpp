#include "shared/config/ParametriMostrati.h"

#include "platform/win/Windows.h"
#include "shared/config/Configurazione.h"

namespace cellarix {

namespace {

QString nome(const VoceParametro& v)
{
    return QStringLiteral("[%1] %2").arg(v.sezione, v.chiave);
}

QString nelFile(const QString& file, const VoceParametro& v)
{
    return LeggiStringaIni(v.chiave, QString(), v.sezione, file);
}

}  // namespace

void ParametriMostrati::mostrati(const QString& file, const QList<VoceParametro>& voci)
{
    letti_.clear();
    for (const VoceParametro& v : voci)
        letti_.insert(nome(v), {v.valore, nelFile(file, v)});
}

QStringList ParametriMostrati::daScrivere(const QString& file, QList<VoceParametro>& voci) const
{
    QStringList cambiate;
    QList<VoceParametro> restano;
    for (const VoceParametro& v : std::as_const(voci)) {
        const auto letto = letti_.constFind(nome(v));
        // A key not shown from the file is the window's own.
        const bool daFile = letto != letti_.constEnd();
        const QString ora = daFile ? nelFile(file, v) : QString();
        const bool altrove = daFile && ora != letto->second;
        // Left as shown, or typed as the other workstation wrote it: the file keeps what it holds.
        if (altrove && (v.valore == letto->first || v.valore == ora))
            continue;
        if (altrove)
            cambiate << nome(v);
        restano << v;
    }
    voci = restano;
    return cambiate;
}

QString ParametriMostrati::Rifiuto(const QString& cosa, const QString& file, const QStringList& chiavi)
{
    return cosa + QStringLiteral(" NON sono stati registrati: dopo che sono stati letti, un'altra postazione ha cambiato "
                                 "nel file ") +
           win::displayPath(file) + QLatin1Char(' ') + chiavi.join(QStringLiteral(", ")) +
           QStringLiteral(". Non è stato registrato nulla: sono ora mostrati i valori registrati, su cui ripetere le "
                          "modifiche.");
}

}  // namespace cellarix
