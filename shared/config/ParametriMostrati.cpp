#include "shared/config/ParametriMostrati.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace cellarix {

namespace {

QString nome(const QString& sezione, const QString& chiave)
{
    return QStringLiteral("[%1] %2").arg(sezione, chiave);
}

}  // namespace

void ParametriMostrati::leggi(const QString& file)
{
    file_ = file;
    lettura_.emplace(file);
    letti_.clear();
}

QString ParametriMostrati::valore(const QString& sezione, const QString& chiave) const
{
    return lettura_ ? lettura_->value(sezione, chiave) : QString();
}

void ParametriMostrati::mostrati(const QList<VoceParametro>& voci)
{
    letti_.clear();
    for (const VoceParametro& v : voci)
        letti_.insert(nome(v.sezione, v.chiave), {v.sezione, v.chiave, v.valore, valore(v.sezione, v.chiave)});
}

SalvataggioParametri ParametriMostrati::salva(const QList<VoceParametro>& voci)
{
    SalvataggioParametri esito;
    // From the comparison to the last rename: the writes below take the same lock again, nested.
    const win::FolderWriteLock blocco(win::resolvePath(file_));
    // Without the lock nothing is compared nor written: the typing stays for the next save.
    if (!blocco.held()) {
        esito.errore = blocco.error();
        return esito;
    }
    const win::ProfileSnapshot ora(file_);
    if (!ora.error().isEmpty()) {
        esito.errore = ora.error();
        return esito;
    }
    // Gone or emptied, the file did not change keys: every key would read as changed to nothing.
    const QFileInfo adesso(win::resolvePath(file_));
    if ((!adesso.exists() || adesso.size() == 0) &&
        std::any_of(letti_.cbegin(), letti_.cend(), [](const Letto& l) { return !l.nelFile.isEmpty(); })) {
        esito.file = adesso.exists() ? SalvataggioParametri::FileTrovato::Svuotato
                                     : SalvataggioParametri::FileTrovato::Tolto;
        for (Letto& l : letti_)
            l.nelFile.clear();
        return esito;
    }
    QList<VoceParametro> restano;
    for (const VoceParametro& v : voci) {
        const auto letto = letti_.constFind(nome(v.sezione, v.chiave));
        // A key not shown from the file is the window's own.
        if (letto == letti_.constEnd()) {
            restano << v;
            continue;
        }
        const QString adesso = ora.value(v.sezione, v.chiave);
        const bool altrove = adesso != letto->nelFile;
        // Left as shown, or typed as the other workstation wrote it: the file keeps what it holds. The
        // file gives its values back without their outer blanks: blanks alone are no change.
        const QString valore = v.valore.trimmed();
        if (altrove && (valore == letto->mostrato.trimmed() || valore == adesso))
            continue;
        if (altrove)
            esito.contese << letto.key();
        restano << v;
    }
    if (!esito.contese.isEmpty()) {
        // Every key the file changed is shown anew, not only the contested ones: a key left as it was
        // shown would otherwise carry the old value into the next save as if the user had typed it.
        for (auto it = letti_.begin(); it != letti_.end(); ++it) {
            const QString adesso = ora.value(it->sezione, it->chiave);
            if (adesso == it->nelFile)
                continue;
            it->nelFile = adesso;
            it->daRimostrare = true;
            esito.cambiate.append({it->sezione, it->chiave, adesso});
        }
        return esito;
    }
    // One rewrite per section, in the order of the window's keys.
    QList<std::pair<QString, QList<std::pair<QString, QString>>>> sezioni;
    for (const VoceParametro& v : std::as_const(restano)) {
        auto s = std::find_if(sezioni.begin(), sezioni.end(), [&](const auto& x) { return x.first == v.sezione; });
        if (s == sezioni.end())
            s = sezioni.insert(sezioni.end(), {v.sezione, {}});
        s->second.append({v.chiave, v.valore});
    }
    for (const auto& [sezione, chiavi] : std::as_const(sezioni)) {
        if (!win::writeProfileStrings(sezione, chiavi, file_, &esito.errore)) {
            if (esito.errore.isEmpty())
                esito.errore = QStringLiteral("scrittura non riuscita");
            return esito;
        }
        // A section that already held every value left the file as it was.
        for (const auto& [chiave, valore] : chiavi)
            esito.parziale |= valore != ora.value(sezione, chiave);
    }
    esito.parziale = false;
    esito.scritto = true;
    return esito;
}

void ParametriMostrati::rimostrati(const QList<VoceParametro>& voci)
{
    for (const VoceParametro& v : voci) {
        const auto it = letti_.find(nome(v.sezione, v.chiave));
        if (it != letti_.end() && it->daRimostrare)
            it->mostrato = v.valore;
    }
    for (Letto& l : letti_)
        l.daRimostrare = false;
}

QString ParametriMostrati::Rifiuto(const QString& cosa, const QString& file, const QStringList& chiavi)
{
    return cosa + QStringLiteral(" NON sono stati registrati: dopo che sono stati letti, un'altra postazione ha cambiato "
                                 "nel file ") +
           win::displayPath(file) + QLatin1Char(' ') + chiavi.join(QStringLiteral(", ")) +
           QStringLiteral(". Non è stato registrato nulla: sono ora mostrati i valori che l'altra postazione ha "
                          "registrato, su cui ripetere le modifiche; le altre modifiche fatte qui sono rimaste e vanno "
                          "confermate di nuovo.");
}

QString ParametriMostrati::NonScritti(const QString& cosa, const QString& file, const SalvataggioParametri& esito)
{
    if (esito.file != SalvataggioParametri::FileTrovato::Come)
        return cosa + QStringLiteral(" NON sono stati registrati: dopo che sono stati letti, il file ") +
               win::displayPath(file) +
               (esito.file == SalvataggioParametri::FileTrovato::Tolto ? QStringLiteral(" non c'è più")
                                                                       : QStringLiteral(" è stato svuotato")) +
               QStringLiteral(". Non è stato registrato nulla: i valori mostrati sono rimasti; confermandoli di nuovo, "
                              "il file sarà scritto con questi valori.");
    return cosa + (esito.parziale ? QStringLiteral(" NON sono stati registrati tutti: il file ")
                                  : QStringLiteral(" NON sono stati registrati: il file ")) +
           win::displayPath(file) + QStringLiteral(" non è stato scritto (") + esito.errore +
           (win::isFolderBusy(esito.errore)
                ? QStringLiteral("). Le modifiche sono rimaste: confermare di nuovo quando l'altro programma ha terminato.")
                : QStringLiteral("). Le modifiche sono rimaste: confermare di nuovo quando il file potrà essere scritto."));
}

}  // namespace cellarix
