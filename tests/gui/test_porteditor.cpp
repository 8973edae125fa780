// The port editor of Station > Setup on its real widgets: each kind's fields
// make the description --port takes and back, and a wrong value is explained
// with the command line's words while the dialog stays open.

#include "gui/porteditor.h"
#include "station/ports/portdescription.h"
#include "station/ports/portkinds.h"
#include "support/qtprinters.h"
#include "support/scriptedprompter.h"
#include "support/testdirs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>
#include <ostream>

using namespace guidepost;
using namespace guidepost::test;

namespace {

// Looks a widget up by object name among all descendants of w. The ASSERT macros need a function
// returning void, so a missing widget is reported by name with EXPECT and the null pointer is
// still handed back to the caller.
template<class W> W *child(QWidget *w, const char *name)
{
    W *c = w->findChild<W *>(QString::fromLatin1(name));
    EXPECT_TRUE(c) << name;
    return c;
}

// Writes a PNG only when GP_SHOTS names a folder, so an ordinary run neither shows the widget here
// nor leaves files behind. The name is given without its extension, which is added at the save.
void shot(QWidget *w, const char *name)
{
    const QString dir = qEnvironmentVariable("GP_SHOTS");
    if (dir.isEmpty())
        return;
    // Showing, sizing and draining the event queue come before the grab, so that the picture has
    // the final layout. The widget stays shown afterwards.
    w->show();
    w->adjustSize();
    QCoreApplication::processEvents();
    w->grab().save(dir + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"));
}

// Selects a kind by the key stored as item data, not by its visible label. For an unknown key
// findData gives -1, which clears the selection, and the comparison then fails. That ASSERT ends
// just this helper; the calling test runs on.
void chooseKind(PortEditor &e, const char *kind)
{
    auto *k = child<QComboBox>(&e, "portKind");
    k->setCurrentIndex(k->findData(QString::fromLatin1(kind)));
    ASSERT_EQ(k->currentData().toString(), QString::fromLatin1(kind));
}

// The fields a description shows: host, TCP port, device, baud, channel.
struct RoundTrip
{
    const char *description;
    const char *kind;
    // An empty string means that the kind has no such field. The test derives from it which
    // widgets must be offered: a host stands for the TCP fields, a device for the serial ones.
    const char *host, *tcpPort, *device, *baud;
    int channel;
    const char *back; // the description the fields make again
};

class PortRoundTrip : public ::testing::TestWithParam<RoundTrip>
{
};

TEST_P(PortRoundTrip, DescriptionToFieldsAndBack)
{
    const RoundTrip c = GetParam();
    ScriptedPrompter prompter;
    TestDirs dirs;
    // The last argument is the folder searched for serial devices. A temporary one keeps the
    // devices of the machine running the test out of the list.
    PortEditor e(prompter, QStringLiteral("Edit the port"), nullptr, dirs.appDir());
    ASSERT_TRUE(e.setDescription(QString::fromLatin1(c.description))) << c.description;
    EXPECT_EQ(child<QComboBox>(&e, "portKind")->currentData().toString(),
              QString::fromLatin1(c.kind));
    // The stdio and loopback rows leave both strings empty, so neither block below runs and all
    // four address fields must be hidden.
    const bool tcp = *c.host != 0;
    const bool serial = *c.device != 0;
    if (tcp) {
        EXPECT_EQ(child<QLineEdit>(&e, "portHost")->text(), QString::fromLatin1(c.host));
        EXPECT_EQ(child<QLineEdit>(&e, "portTcpPort")->text(), QString::fromLatin1(c.tcpPort));
    }
    if (serial) {
        EXPECT_EQ(child<QComboBox>(&e, "portDevice")->currentText(), QString::fromLatin1(c.device));
        EXPECT_EQ(child<QComboBox>(&e, "portBaud")->currentText(), QString::fromLatin1(c.baud));
    }
    // Checked for every row, also where the box is hidden: a description without a channel must
    // leave it at 0.
    EXPECT_EQ(child<QSpinBox>(&e, "portChannel")->value(), c.channel);
    // Only the kind's own fields are offered.
    EXPECT_EQ(child<QLineEdit>(&e, "portHost")->isVisibleTo(&e), tcp) << c.description;
    // isVisibleTo asks whether the field would show if the dialog did, so these checks work
    // although the dialog has not been opened.
    EXPECT_EQ(child<QLineEdit>(&e, "portTcpPort")->isVisibleTo(&e), tcp) << c.description;
    EXPECT_EQ(child<QComboBox>(&e, "portDevice")->isVisibleTo(&e), serial) << c.description;
    EXPECT_EQ(child<QComboBox>(&e, "portBaud")->isVisibleTo(&e), serial) << c.description;
    EXPECT_EQ(child<QSpinBox>(&e, "portChannel")->isVisibleTo(&e),
              QByteArray(c.kind).startsWith("kiss-"))
        << c.description;

    // Channel 0 is left out when the description is made, while 3 comes back as ",channel=3". A
    // TCP port or baud rate missing from the input appears here with its default.
    EXPECT_EQ(e.description(), QString::fromLatin1(c.back));
    // Just the end of the label is compared, so a lead-in before the description may be worded
    // freely.
    EXPECT_TRUE(child<QLabel>(&e, "portPreview")->text().endsWith(QString::fromLatin1(c.back)));
    // A dialog's result starts as Rejected, so Accepted below shows that OK took the fields, and
    // the empty message list that it did so without complaint.
    e.okClicked();
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join(u'|').toStdString();
    EXPECT_EQ(e.result(), QDialog::Accepted);
}

// The first six rows come back unchanged, the last three with the default filled in: 8001, 14580
// or 9600. The IPv6 row shows that the host field holds the bare address and that the brackets
// return in the description, where they keep its colons apart from the one before the port.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PortRoundTrip,
    ::testing::Values(RoundTrip{"kiss-tcp:127.0.0.1:8001", "kiss-tcp", "127.0.0.1", "8001", "", "",
                                0, "kiss-tcp:127.0.0.1:8001"},
                      RoundTrip{"kiss-tcp:[::1]:8002,channel=3", "kiss-tcp", "::1", "8002", "", "",
                                3, "kiss-tcp:[::1]:8002,channel=3"},
                      RoundTrip{"aprs-is:rotate.aprs2.net:14580", "aprs-is", "rotate.aprs2.net",
                                "14580", "", "", 0, "aprs-is:rotate.aprs2.net:14580"},
                      RoundTrip{"kiss-serial:/dev/ttyUSB0:19200,channel=15", "kiss-serial", "", "",
                                "/dev/ttyUSB0", "19200", 15,
                                "kiss-serial:/dev/ttyUSB0:19200,channel=15"},
                      RoundTrip{"stdio", "stdio", "", "", "", "", 0, "stdio"},
                      RoundTrip{"loopback", "loopback", "", "", "", "", 0, "loopback"},
                      // What --port fills in is written out: the file says what is used.
                      RoundTrip{"kiss-tcp:dw.local", "kiss-tcp", "dw.local", "8001", "", "", 0,
                                "kiss-tcp:dw.local:8001"},
                      RoundTrip{"aprs-is:euro.aprs2.net", "aprs-is", "euro.aprs2.net", "14580", "",
                                "", 0, "aprs-is:euro.aprs2.net:14580"},
                      RoundTrip{"kiss-serial:/dev/ttyACM0", "kiss-serial", "", "", "/dev/ttyACM0",
                                "9600", 0, "kiss-serial:/dev/ttyACM0:9600"}));

TEST(PortEditor, EachKindShowsItsDefaults)
{
    ScriptedPrompter prompter;
    TestDirs dirs;
    PortEditor e(prompter, QStringLiteral("Add a port"), nullptr, dirs.appDir());
    EXPECT_EQ(child<QComboBox>(&e, "portKind")->currentData().toString(), "kiss-tcp");
    EXPECT_EQ(child<QLineEdit>(&e, "portTcpPort")->text(), "8001");
    // The blanks are typed on purpose: the description further down must hold the host without
    // them, and the host must survive the change of kind.
    child<QLineEdit>(&e, "portHost")->setText("  rotate.aprs2.net ");
    chooseKind(e, "aprs-is");
    // The field still held 8001, the default of the kind just left, so it is replaced by the new
    // kind's default.
    EXPECT_EQ(child<QLineEdit>(&e, "portTcpPort")->text(), "14580");
    EXPECT_EQ(e.description(), "aprs-is:rotate.aprs2.net:14580");
    // A port typed by the operator stays when the kind changes.
    child<QLineEdit>(&e, "portTcpPort")->setText("10152");
    // 10152 is no kind's default here but the operator's entry, so going back to kiss-tcp must not
    // turn it into 8001.
    chooseKind(e, "kiss-tcp");
    EXPECT_EQ(child<QLineEdit>(&e, "portTcpPort")->text(), "10152");

    chooseKind(e, "kiss-serial");
    auto *baud = child<QComboBox>(&e, "portBaud");
    EXPECT_EQ(baud->currentText(), "9600");
    EXPECT_NE(baud->findText("115200"), -1);
    EXPECT_NE(baud->findText("1200"), -1);
    EXPECT_TRUE(baud->isEditable());
    child<QComboBox>(&e, "portDevice")->setCurrentText("/dev/rfcomm0");
    child<QSpinBox>(&e, "portChannel")->setValue(2);
    EXPECT_EQ(e.description(), "kiss-serial:/dev/rfcomm0:9600,channel=2");
    EXPECT_TRUE(child<QLabel>(&e, "portPreview")->text().contains("kiss-serial:/dev/rfcomm0:9600"));
    shot(&e, "port-editor-serial");
    // The channel was set to 2 for the serial port. The loopback description must not carry it
    // along.
    chooseKind(e, "loopback");
    EXPECT_EQ(e.description(), "loopback") << "no channel on a port that is not KISS";
    EXPECT_FALSE(child<QSpinBox>(&e, "portChannel")->isVisibleTo(&e));
}

// The editor, the description reader and --help read one table: every
// kind is offered with its label and help, its fields are those its
// description has, and what the editor makes reads back as that kind.
TEST(PortEditor, OffersEveryKindOfTheTableAsTheReaderTakesIt)
{
    ScriptedPrompter prompter;
    TestDirs dirs;
    PortEditor e(prompter, QStringLiteral("Add a port"), nullptr, dirs.appDir());
    auto *kinds = child<QComboBox>(&e, "portKind");
    // With equal counts and each name found below, the box can hold no kind that the table lacks,
    // as long as the names differ.
    ASSERT_EQ(kinds->count(), portKinds().size());
    // Fills the host before the loop. No step below sets one, and the reader refuses a
    // host-and-port kind without it.
    EXPECT_TRUE(e.setDescription(PortEditor::firstDescription()));
    for (const PortKind &k : portKinds()) {
        SCOPED_TRACE(k.name.toStdString());
        const int i = kinds->findData(k.name);
        ASSERT_GE(i, 0);
        EXPECT_EQ(kinds->itemText(i), k.label);
        chooseKind(e, k.name.toLatin1().constData());
        EXPECT_EQ(child<QLabel>(&e, "portKindNote")->text(), k.help);
        const bool hostPort = k.address == PortKind::Address::HostPort;
        const bool device = k.address == PortKind::Address::DeviceBaud;
        EXPECT_EQ(child<QLineEdit>(&e, "portHost")->isVisibleTo(&e), hostPort);
        EXPECT_EQ(child<QLineEdit>(&e, "portTcpPort")->isVisibleTo(&e), hostPort);
        EXPECT_EQ(child<QComboBox>(&e, "portDevice")->isVisibleTo(&e), device);
        EXPECT_EQ(child<QSpinBox>(&e, "portChannel")->isVisibleTo(&e), k.hasChannel);
        if (hostPort) {
            // The port field is not touched in this test, so each change of kind must bring that
            // kind's own default.
            EXPECT_EQ(child<QLineEdit>(&e, "portTcpPort")->text(),
                      QString::number(k.defaultTcpPort));
        }
        // The temporary folder offers no device and a serial description without one is refused,
        // so the table's example is entered by hand.
        if (device)
            child<QComboBox>(&e, "portDevice")->setCurrentText(k.exampleHost);
        QString error;
        const auto d = parsePortDescription(e.description(), &error);
        ASSERT_TRUE(d) << e.description().toStdString() << ": " << error.toStdString();
        // Compares addresses, not contents: the parsed description must point into the same table.
        // The loop variable has to stay a reference for this, since a copy would have another
        // address.
        EXPECT_EQ(d->kind, &k);
    }
}

TEST(PortEditor, OffersTheSerialDevicesFound)
{
    TestDirs dirs;
    const QString dev = dirs.appDir() + QStringLiteral("/dev");
    ASSERT_TRUE(QDir().mkpath(dev + QStringLiteral("/serial/by-id")));
    // ttyS0 and tty must be passed over. ttyUSB1 is created before ttyUSB0, so the order expected
    // below cannot come from the order of creation.
    for (const char *name : {"ttyS0", "ttyUSB1", "ttyUSB0", "ttyACM0", "tty"})
        TestDirs::write(dev + u'/' + QString::fromLatin1(name), {});
    TestDirs::write(dev + QStringLiteral("/serial/by-id/usb-FTDI_FT232R_A123-if00-port0"), {});
    // By-id names come first, then ttyUSB in order, then ttyACM. Plain sorting would put ttyACM0
    // before ttyUSB0, so the groups are ordered on purpose.
    const QStringList expected = {
        dev + QStringLiteral("/serial/by-id/usb-FTDI_FT232R_A123-if00-port0"),
        dev + QStringLiteral("/ttyUSB0"), dev + QStringLiteral("/ttyUSB1"),
        dev + QStringLiteral("/ttyACM0")};
    EXPECT_EQ(serialDeviceCandidates(dev), expected);
    EXPECT_TRUE(serialDeviceCandidates(dirs.appDir() + QStringLiteral("/none")).isEmpty());

    ScriptedPrompter prompter;
    PortEditor e(prompter, QStringLiteral("Add a port"), nullptr, dev);
    chooseKind(e, "kiss-serial");
    auto *device = child<QComboBox>(&e, "portDevice");
    ASSERT_EQ(device->count(), 4);
    EXPECT_EQ(device->itemText(0), expected.first());
    // The first device found is already selected, so the operator need not open the list.
    EXPECT_EQ(device->currentText(), expected.first());
    EXPECT_TRUE(device->isEditable()) << "a device not found may be typed";
}

struct Wrong
{
    const char *kind;
    const char *field; // a line edit, or the editable text of a combo box
    const char *value;
    const char *says; // the whole message
};

class PortMistakes : public ::testing::TestWithParam<Wrong>
{
};

TEST_P(PortMistakes, AreExplainedAndTheDialogStaysOpen)
{
    const Wrong c = GetParam();
    ScriptedPrompter prompter;
    TestDirs dirs;
    PortEditor e(prompter, QStringLiteral("Add a port"), nullptr, dirs.appDir());
    // Gives every row a valid host and port to begin with, so that the one wrong value is the sole
    // cause of the message. The host reappears in the expected texts.
    e.setDescription(QStringLiteral("kiss-tcp:127.0.0.1:8001"));
    chooseKind(e, c.kind);
    // Set for all kinds, so that the baud row gets past the device check. The row that tests an
    // empty device overwrites it next.
    child<QComboBox>(&e, "portDevice")->setCurrentText(QStringLiteral("/dev/ttyUSB0"));
    // Uses findChild directly, because finding no combo box is normal here and means that the
    // field is a line edit; child() would report it as a failure.
    if (auto *combo = e.findChild<QComboBox *>(QString::fromLatin1(c.field)))
        combo->setCurrentText(QString::fromLatin1(c.value));
    else
        child<QLineEdit>(&e, c.field)->setText(QString::fromLatin1(c.value));
    e.show();
    child<QPushButton>(&e, "portOk")->click();
    // Comparing the whole list demands exactly one message, word for word.
    EXPECT_EQ(prompter.messages, QStringList{QString::fromLatin1(c.says)});
    EXPECT_TRUE(e.isVisible());
    EXPECT_NE(e.result(), QDialog::Accepted);
}

// Each message quotes the description as built from the fields. The blank host is trimmed to
// nothing, which gives "kiss-tcp::8001" and the complaint about a missing host.
INSTANTIATE_TEST_SUITE_P(
    Fields, PortMistakes,
    ::testing::Values(
        Wrong{"kiss-tcp", "portTcpPort", "99999",
              "The port \"kiss-tcp:127.0.0.1:99999\": the TCP port 99999 is out of range (1 to "
              "65535)"},
        Wrong{"aprs-is", "portTcpPort", "14580x",
              "The port \"aprs-is:127.0.0.1:14580x\": the TCP port \"14580x\" is not a number"},
        Wrong{"kiss-tcp", "portHost", " ",
              "The port \"kiss-tcp::8001\": no host; expected kiss-tcp:HOST[:PORT]"},
        Wrong{"kiss-serial", "portDevice", "",
              "The port \"kiss-serial::9600\": no device; expected kiss-serial:DEVICE[:BAUD]"},
        Wrong{
            "kiss-serial", "portBaud", "fast",
            "The port \"kiss-serial:/dev/ttyUSB0:fast\": the baud rate \"fast\" is not a positive "
            "number"}));

} // namespace
