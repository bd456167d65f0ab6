// A settings store that cannot be written or holds garbage: the window still opens, lists its port,
// opens it and reads a channel.
#include "ReferenceCrc.h"
#include "WindowRig.h"
#include "ui_frmMain.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

namespace {
// The first two states keep settings from being written, the last two leave a file that cannot be
// parsed whole. That split decides whether a message is expected at start.
enum class Store { FolderIsAFile, ReadOnlyFolder, BinaryGarbage, NotIniText };
}
// Lets QFETCH carry the enum through QVariant; the macro specializes a Qt template, so it stands
// outside the anonymous namespace.
Q_DECLARE_METATYPE(Store)

class tst_faults_store : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void windowWorksWithABrokenStore_data() {
        QTest::addColumn<Store>("store");
        QTest::newRow("a file where the folder should be") << Store::FolderIsAFile;
        QTest::newRow("read-only folder") << Store::ReadOnlyFolder;
        QTest::newRow("binary garbage") << Store::BinaryGarbage;
        QTest::newRow("not an ini file") << Store::NotIniText;
    }
    void windowWorksWithABrokenStore() {
        QFETCH(Store, store);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString name = QCoreApplication::applicationName();
        // On Unix the native format keeps user settings as folder/name.conf under the path set
        // below, here with the application name for both parts.
        const QString folder = home.filePath(name), file = folder + u'/' + name + QStringLiteral(".conf");
        QVERIFY(QDir().mkpath(folder));
        QFile conf(file);
        switch (store) {
        case Store::FolderIsAFile: {
            // The folder has to go before a plain file can take its name. The settings path then
            // runs through a file, so nothing can be opened or created there.
            QVERIFY(QDir(folder).removeRecursively());
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            break;
        }
        case Store::ReadOnlyFolder:
            QVERIFY(conf.open(QIODevice::WriteOnly));
            conf.write("[Config]\nComPort=0\nBaudrate=5\n");
            conf.close();
            QVERIFY(QFile::setPermissions(file, QFile::ReadOwner));
            // Without write permission no file can be created or replaced in the folder; the
            // execute bit keeps the existing one reachable for reading.
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            // Root passes permission bits, so the state under test would not exist.
            if (::access(qPrintable(folder), W_OK) == 0)
                QSKIP("the folder stays writable for this user (root)");
            break;
        case Store::BinaryGarbage: {
            QVERIFY(conf.open(QIODevice::WriteOnly));
            QByteArray garbage(4096, '\0');
            // 131 is odd, so each run of 256 bytes holds every byte value once, NUL and line
            // breaks included: 17, 148, 23 and so on.
            for (qsizetype i = 0; i < garbage.size(); ++i)
                garbage[i] = char((i * 131 + 17) % 256);
            conf.write(garbage);
            break;
        }
        case Store::NotIniText:
            QVERIFY(conf.open(QIODevice::WriteOnly));
            conf.write("[Config\nComPort\n=5\n[[]]\nBaudrate==\\\n\"unterminated\n[Config]\nComPort=\\x\n");
            break;
        }
        conf.close();
        // Only QSettings objects created after this call use the path, so it comes before the
        // first window.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
        // A file that Qt's reader cannot take whole is said at start and then left as it is.
        const bool unreadable = store == Store::BinaryGarbage || store == Store::NotIniText;
        const auto contents = [&] {
            QFile read(file);
            return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
        };
        const QByteArray before = contents();
        const auto toldAtStart = [&](const QList<CapturedMessage>& messages) {
            if (!unreadable) return messages.isEmpty();
            return messages.size() == 1 && messages[0].text.contains(QDir::toNativeSeparators(file));
        };

        {
            WindowRig rig({1});
            QCOMPARE(rig.w().form().ComboPort->count(), 1);
            QVERIFY(rig.open(1, QStringLiteral("9600")));
            rig.w().form().Slaveaddr->setText(QStringLiteral("1"));
            rig.w().form().Command8->click(); // 读取CH1
            QCOMPARE(rig.sent(), {QByteArray::fromHex("0103002800010402")});
            // 0x00FA is 250 tenths of a degree, shown as 25.
            rig.reply(Framed("01030200FA"));
            QCOMPARE(rig.w().form().CH1->text(), QStringLiteral("25"));
            rig.w().form().cmdClosePort->click();
            QVERIFY(rig.open(1, QStringLiteral("9600")));
            // Asked after a close and a second open, so a complaint from either would be counted
            // too.
            QVERIFY(toldAtStart(rig.messages));
        }
        // A second start on the same store opens as well.
        WindowRig again({1});
        QVERIFY(again.open(1, QStringLiteral("9600")));
        QVERIFY(toldAtStart(again.messages));
        // Compared after two starts, so neither may have rewritten the file.
        if (unreadable) QCOMPARE(contents(), before);
        // Removing the temporary folder needs write permission here to delete the file inside.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

QTEST_MAIN(tst_faults_store)
#include "tst_faults_store.moc"
