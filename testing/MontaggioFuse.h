#pragma once
// A folder seen through a user-space filesystem, as a network client sees a server's folder: bindfs
// mounts sorgente at punto for the length of a scope. Where the machine does not allow it (no bindfs,
// no /dev/fuse, a mount refused in a container), perche() says why and the test skips.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <sys/statfs.h>

namespace cellarix::testing {

class MontaggioFuse {
public:
    MontaggioFuse(const QString& sorgente, const QString& punto) : punto_(punto)
    {
        const QString bindfs = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
        if (bindfs.isEmpty()) {
            perche_ = QStringLiteral("bindfs is not installed (scripts/install-deps installs it)");
            return;
        }
        if (!QFile::exists(QStringLiteral("/dev/fuse"))) {
            perche_ = QStringLiteral("this machine has no /dev/fuse");
            return;
        }
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(bindfs, {sorgente, punto});
        if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            p.kill();
            p.waitForFinished(5000);
            perche_ = QStringLiteral("bindfs could not mount a folder here: ") + QString::fromLocal8Bit(p.readAll()).trimmed();
            return;
        }
        montato_ = true;
        struct statfs disco {};
        if (::statfs(QFile::encodeName(punto).constData(), &disco) != 0 || quint32(disco.f_type) != 0x65735546u)
            perche_ = QStringLiteral("bindfs mounted no user-space filesystem at ") + punto;
    }
    ~MontaggioFuse()
    {
        if (!montato_)
            return;
        for (const QStringList& comando : {QStringList{QStringLiteral("fusermount"), QStringLiteral("-u"), punto_},
                                          QStringList{QStringLiteral("umount"), QStringLiteral("-l"), punto_}}) {
            QProcess p;
            p.start(comando.front(), comando.mid(1));
            if (p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
                return;
        }
    }
    MontaggioFuse(const MontaggioFuse&) = delete;
    MontaggioFuse& operator=(const MontaggioFuse&) = delete;

    // Empty when punto shows sorgente through a user-space filesystem.
    const QString& perche() const { return perche_; }

private:
    QString punto_;
    QString perche_;
    bool montato_ = false;
};

}  // namespace cellarix::testing
