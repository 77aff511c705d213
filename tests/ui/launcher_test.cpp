// The desktop launcher: what it hands to the desktop for a page and for the
// two addresses, and that an empty name launches nothing.
#include <QDesktopServices>
#include <QUrl>

#include "ui/app_identity.h"
#include "ui/launcher.h"
#include "ui_test_support.h"

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

class LauncherTest : public QObject {
    Q_OBJECT

    UrlRecorder recorder;

private slots:
    void initTestCase() {
        for (const char* scheme : {"file", "https", "mailto"})
            QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    }
    void cleanupTestCase() {
        for (const char* scheme : {"file", "https", "mailto"}) QDesktopServices::unsetUrlHandler(scheme);
    }
    void init() { recorder.opened.clear(); }

    void pageIsOpenedAsALocalFileExactlyAsNamed() {
        ui::DesktopLauncher launcher;
        const QString path = "/tmp/Мои страницы/goods #1.html";
        launcher.openDocument(path.toStdString());
        launcher.openDocument(path.toStdString());
        QCOMPARE(recorder.opened.size(), 2);
        QVERIFY(recorder.opened[0].isLocalFile());
        QCOMPARE(recorder.opened[0].toLocalFile(), path);
    }

    void addressesAreOpenedAsTheyAre() {
        ui::DesktopLauncher launcher;
        launcher.openAddress(ui::kDeveloperSite);
        launcher.openAddress(ui::kDeveloperMail);
        QCOMPARE(recorder.opened, (QList<QUrl>{QUrl("https://www.example.org/veltrano/"),
                                               QUrl("mailto:veltrano@example.org")}));
    }

    void emptyNameLaunchesNothing() {
        ui::DesktopLauncher launcher;
        launcher.openDocument("");
        launcher.openAddress("");
        QVERIFY(recorder.opened.isEmpty());
    }
};

VELTRANO_UI_TEST_MAIN(LauncherTest)
#include "launcher_test.moc"
