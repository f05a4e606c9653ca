/*
 * Turns each JSON line into a row image and passes the same buffers first through the check and
 * then through the posting. A bad line or a refused row sets the return value to 1 but does not
 * end the loop, so the other rows are still posted. Opening the files beforehand shows that they
 * can be reached before any input is consumed.
 */
#include "platform/host/movimenti/ComandoPost.h"

#include "platform/host/movimenti/Movimenti.h"
#include "shared/records/Records.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <stdexcept>

namespace cellarix::host {

namespace {

constexpr qintptr HandlePost = 0;

// The row of one line; the reason in motivo when the line is not one.
bool rigaDaJson(const QString& linea, QByteArray& riga, QString& motivo)
{
    QJsonParseError errore{};
    const QJsonDocument doc = QJsonDocument::fromJson(linea.toUtf8(), &errore);
    if (errore.error != QJsonParseError::NoError) {
        motivo = errore.errorString() + u" at offset "_qs + QString::number(errore.offset);
        return false;
    }
    if (!doc.isObject()) {
        motivo = u"a JSON object expected"_qs;
        return false;
    }
    rec::Record r(rec::RecRMov::type);
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString nome = it.key();
        if (nome == u"type") {
            if (it.value().toString() != u"RecRMov") {
                motivo = u"type must be RecRMov"_qs;
                return false;
            }
            continue;
        }
        if (!rec::RecRMov::type.field(nome)) {
            motivo = u"unknown field "_qs + nome;
            return false;
        }
        // A number is written with up to 15 significant digits, so 12.5 gives "12.5" and 0.1 stays
        // "0.1", where 17 digits would give 0.10000000000000001.
        QString valore;
        if (it.value().isString())
            valore = it.value().toString();
        else if (it.value().isDouble())
            valore = QString::number(it.value().toDouble(), 'g', 15);
        else {
            motivo = nome + u": a text expected"_qs;
            return false;
        }
        // A value that does not fit arrives as an exception, whose text becomes the reason for the
        // line.
        try {
            r.setValue(nome, valore);
        } catch (const std::exception& e) {
            motivo = QString::fromUtf8(e.what());
            return false;
        }
    }
    riga = r.image();
    return true;
}

}  // namespace

int runPostCommand(const QStringList& args, QTextStream& in, QTextStream& out, QTextStream& err)
{
    if (!args.isEmpty()) {
        err << "usage: vastro-data post < rows.jsonl\n";
        return 2;
    }
    if (ExOpenF_RMov(HandlePost, 1) == 0) {
        err << "vastro-data post: the company's files cannot be opened\n";
        return 1;
    }
    int esito = 0;
    int numero = 0;
    QString linea;
    while (in.readLineInto(&linea)) {
        ++numero;
        if (linea.trimmed().isEmpty())
            continue;
        QByteArray riga;
        QString motivo;
        if (!rigaDaJson(linea, riga, motivo)) {
            err << "line " << numero << ": " << motivo << Qt::endl;
            esito = 1;
            continue;
        }
        // Built anew for each row, because the library sets characters to '1' and does not set
        // them back.
        QByteArray esiti(100, '0');
        esiti.append('\0');
        // The check completes riga in place, and the posting receives the completed row. The marks
        // for values filled in here therefore stay in esiti although the posting finds nothing
        // left to fill. The 41 characters printed cover checks 0 to 40, the highest number in use.
        const int16_t convalida = ExS_ValidateRMov(HandlePost, riga, esiti, 1);
        const int16_t registrazione = ExS_ToRMov(HandlePost, riga, esiti, 1, 0, 0);
        if (registrazione != EsitoMovFatto)
            esito = 1;
        // Out at once, so that the output of a run cut short names exactly the rows it posted.
        out << "validate=" << convalida << " post=" << registrazione
            << " esiti=" << QString::fromLatin1(esiti.left(41)) << Qt::endl;
    }
    out.flush();
    err.flush();
    ExCloseF_RMov(HandlePost);
    return esito;
}

}  // namespace cellarix::host
