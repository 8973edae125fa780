/*
 * Holds the two dialogs that write the station's settings, the full Station Setup and the short
 * first-run form, and the functions that bring them up. Station Setup reads the settings file into
 * loaded_ and the map's calibration into loadedCalibration_. Its OK lays the fields over a copy of
 * loaded_, checks the result, writes a changed calibration and then calls applyStationSettings.
 * Ports live in the list as description texts and are edited through a PortEditor; they too wait
 * for OK. The first-run form starts from the running station's settings instead, and gives the
 * service object the same position.
 */
#include "gui/stationsetup.h"

#include "base/prompter.h"
#include "config/settings.h"
#include "core/guidepostcore.h"
#include "core/options.h"
#include "core/runtime.h"
#include "core/stationchanges.h"
#include "gui/mainwindow.h"
#include "gui/porteditor.h"
#include "gui/windowplacement.h"
#include "map/calibration.h"
#include "station/codec/aprs.h"
#include "station/ports/portdescription.h"
#include "station/ports/portkinds.h"
#include "station/station.h"
#include "station/stationmap.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace guidepost {

namespace {

// The parent is the group box or dialog the field belongs to; a field in a box moves along when
// the box is placed in the scrolled body.
QLineEdit *field(QWidget *parent, const char *name, const QString &tip = QString())
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setToolTip(tip);
    return e;
}

// Both dialogs use this text, so it is translated in StationSetup's context for either of them.
QString messageForStation(const QString &why)
{
    return StationSetup::tr("%1\nYour entries are still in the window; press OK to try again.")
        .arg(why);
}

} // namespace

// ---------------------------------------------------------------- Setup

StationSetup::StationSetup(Runtime &runtime, GuidepostCore &core, Prompter &prompter,
                           QWidget *parent)
    : QDialog(parent, fixedDialogFlags)
    , runtime_(runtime)
    , core_(core)
    , prompter_(prompter)
{
    // Only the widgets are made here. The fields stay empty until fillFromSettings, which the menu
    // action runs on opening.
    setObjectName(QStringLiteral("StationSetup"));
    setWindowTitle(tr("Station Setup"));
    setModal(false);

    auto *station = new QGroupBox(tr("Station"), this);
    callsign_ = field(station, "stationCallsign", tr("The callsign the station transmits as"));
    latitude_ = field(station, "stationLatitude", tr("Example 5241.00N"));
    longitude_ = field(station, "stationLongitude", tr("Example 00230.00W"));
    auto *pointer = new QPushButton(tr("Take from the map &pointer"), station);
    pointer->setObjectName(QStringLiteral("takePointer"));
    pointer->setToolTip(tr("The position last shown under the pointer on the map"));
    // One capital M for each character, 8 for "5241.00N" and 9 for "00230.00W", leaves space over
    // for the frame, because digits are narrower than an M.
    const int em = QFontMetrics(font()).horizontalAdvance(u'M');
    // Room for the whole text and the frame: "00230.00W" was cut at 7 ems.
    latitude_->setMinimumWidth(em * 8);
    longitude_->setMinimumWidth(em * 9);
    callsign_->setMinimumWidth(em * 8);
    // Two fields share the row's label: each has its own name.
    latitude_->setAccessibleName(tr("Latitude"));
    longitude_->setAccessibleName(tr("Longitude"));
    auto *position = new QHBoxLayout;
    position->addWidget(latitude_);
    position->addWidget(longitude_);
    position->addWidget(pointer);
    path_ = field(station, "stationPath", tr("Digipeater path, for example WIDE1-1,WIDE2-1"));
    auto *stationForm = new QFormLayout(station);
    stationForm->addRow(tr("&Callsign"), callsign_);
    // A label given as text to a row of several fields has no buddy, and
    // would show its "&".
    auto *positionLabel = new QLabel(tr("P&osition"), station);
    positionLabel->setBuddy(latitude_);
    stationForm->addRow(positionLabel, position);
    stationForm->addRow(tr("Pat&h"), path_);

    auto *portsBox = new QGroupBox(tr("Ports"), this);
    ports_ = new QListWidget(portsBox);
    ports_->setObjectName(QStringLiteral("stationPorts"));
    ports_->setToolTip(tr("The station's ports, each as --port takes it: ") + portKindHelp());
    ports_->setAccessibleName(tr("Ports"));
    ports_->setMaximumHeight(90);
    auto *add = new QPushButton(tr("Add..."), portsBox);
    add->setObjectName(QStringLiteral("portAdd"));
    auto *edit = new QPushButton(tr("Edit..."), portsBox);
    edit->setObjectName(QStringLiteral("portEdit"));
    auto *remove = new QPushButton(tr("Remove"), portsBox);
    remove->setObjectName(QStringLiteral("portRemove"));
    auto *portButtons = new QVBoxLayout;
    portButtons->addWidget(add);
    portButtons->addWidget(edit);
    portButtons->addWidget(remove);
    portButtons->addStretch(1);
    auto *portsRow = new QHBoxLayout;
    portsRow->addWidget(ports_, 1);
    portsRow->addLayout(portButtons);
    portNote_ = new QLabel(portsBox);
    portNote_->setObjectName(QStringLiteral("portNote"));
    portNote_->setWordWrap(true);
    auto *portsLayout = new QVBoxLayout(portsBox);
    portsLayout->addLayout(portsRow);
    portsLayout->addWidget(portNote_);

    auto *aprsIs = new QGroupBox(tr("APRS-IS"), this);
    passcode_ = field(aprsIs, "aprsIsPasscode", tr("The passcode for your callsign"));
    passcode_->setEchoMode(QLineEdit::Password);
    filter_ = field(aprsIs, "aprsIsFilter", tr("Server filter, for example r/52.68/-2.5/50"));
    auto *aprsIsForm = new QFormLayout(aprsIs);
    aprsIsForm->addRow(tr("Pass&code"), passcode_);
    aprsIsForm->addRow(tr("&Filter"), filter_);

    auto *mapBox = new QGroupBox(tr("Map"), this);
    mapFile_ = field(mapBox, "mapFile", tr("The map image; its calibration file lies beside it"));
    mapFile_->setMinimumWidth(em * 16);
    auto *browse = new QPushButton(tr("Choose..."), mapBox);
    browse->setObjectName(QStringLiteral("mapBrowse"));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(mapFile_, 1);
    fileRow->addWidget(browse);
    auto *mapForm = new QFormLayout;
    auto *imageLabel = new QLabel(tr("&Image"), mapBox);
    imageLabel->setBuddy(mapFile_);
    mapForm->addRow(imageLabel, fileRow);
    mapFile_->setAccessibleName(tr("Map image"));
    // The three arrays run in parallel, and their order is shared: loadCalibration fills the
    // fields in it, and okClicked passes the texts in it to calibrationProblem and writeMapInfo.
    // Moving an entry here alone would store a corner under another's place.
    const char *calNames[] = {"calTopLat", "calLeftLon", "calBottomLat", "calRightLon", "calTitle"};
    const QString calLabels[] = {tr("Top left latitude"), tr("Top left longitude"),
                                 tr("Bottom right latitude"), tr("Bottom right longitude"),
                                 tr("Title")};
    // The map's corners have a dot after the degrees as well, 52.41.00N, where the station's own
    // position is written 5241.00N.
    const QString calTips[] = {tr("Example 52.41.00N"), tr("Example 002.30.00W"),
                               tr("Example 52.00.00N"), tr("Example 001.00.00W"),
                               tr("Shown in the main window's caption")};
    for (int i = 0; i < 5; ++i) {
        calibration_ << field(mapBox, calNames[i], calTips[i]);
        mapForm->addRow(calLabels[i], calibration_.last());
    }
    preview_ = new QLabel(mapBox);
    preview_->setObjectName(QStringLiteral("mapPreview"));
    // Fixed, because showPreview scales the image to the label's current size; a label that
    // followed its content would change that size with each picture.
    preview_->setFixedSize(240, 160);
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setFrameShape(QFrame::StyledPanel);
    auto *mapRow = new QHBoxLayout(mapBox);
    mapRow->addLayout(mapForm, 1);
    mapRow->addWidget(preview_);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("stationOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("stationCancel"));
    // A click on OK while a field is being edited acts at once, as Enter does.
    for (QPushButton *b :
         {buttons->button(QDialogButtonBox::Ok), buttons->button(QDialogButtonBox::Cancel)})
        b->setFocusPolicy(Qt::TabFocus);

    // The boxes scroll on a small screen; OK and Cancel stay in sight.
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("stationSetupBody"));
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    top->addWidget(station, 1);
    top->addWidget(aprsIs, 1);
    bodyLayout->addLayout(top);
    bodyLayout->addWidget(portsBox);
    bodyLayout->addWidget(mapBox);
    for (QGroupBox *box : {station, aprsIs, portsBox, mapBox})
        box->setParent(body);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scrolled(body, this), 1);
    layout->addWidget(buttons);
    adjustSize();
    centreOnScreen(this);

    connect(buttons, &QDialogButtonBox::accepted, this, &StationSetup::okClicked);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(pointer, &QPushButton::clicked, this, &StationSetup::takePointerClicked);
    connect(add, &QPushButton::clicked, this, &StationSetup::addPortClicked);
    connect(edit, &QPushButton::clicked, this, &StationSetup::editPortClicked);
    connect(remove, &QPushButton::clicked, this, &StationSetup::removePortClicked);
    // The signal's item is dropped: a double click has already made its row the current one, and
    // that is the row editPortClicked opens.
    connect(ports_, &QListWidget::itemDoubleClicked, this, &StationSetup::editPortClicked);
    connect(browse, &QPushButton::clicked, this, &StationSetup::browseMapClicked);
    // Comes on Enter or when the focus leaves, not with each letter, so a half-typed path is not
    // read. setText does not set it off, which is why fillFromSettings and browseMapClicked call
    // the two functions themselves. Reloading replaces whatever stood in the calibration fields.
    connect(mapFile_, &QLineEdit::editingFinished, this, [this] {
        loadCalibration();
        showPreview();
    });
}

// Shows what the settings file holds, not what the running station uses. loaded_ is emptied first,
// so nothing from an earlier opening outlives a failed read; after a failure the reason is told
// and the fields are filled with what loaded_ then holds. okClicked builds on loaded_, so a
// setting without a field here passes through unchanged.
void StationSetup::fillFromSettings()
{
    loaded_ = StationSettings();
    QString why;
    if (!loadStationSettings(stationSettingsPath(runtime_.hostFolder()), loaded_, &why))
        prompter_.tell(why);
    callsign_->setText(loaded_.callsign);
    latitude_->setText(loaded_.latitude);
    longitude_->setText(loaded_.longitude);
    ports_->clear();
    ports_->addItems(loaded_.ports);
    path_->setText(loaded_.path);
    // The passcode is never shown back: an empty field keeps it.
    passcode_->clear();
    // The field is empty in both cases, so the placeholder is what tells whether a passcode is
    // stored.
    passcode_->setPlaceholderText(loaded_.aprsIsPasscode.isEmpty() ? tr("none")
                                                                   : tr("set; empty keeps it"));
    filter_->setText(loaded_.aprsIsFilter);
    // With no map in the settings but one in the running station, that one is offered, and OK then
    // saves it as the station's map.
    mapFile_->setText(loaded_.mapFile.isEmpty() && runtime_.station().map()
                          ? runtime_.station().map()->mapFile()
                          : loaded_.mapFile);
    portNote_->setText(runtime_.options().ports.isEmpty()
                           ? QString()
                           : tr("This run uses the ports given with --port; the "
                                "list here is saved for the next start."));
    portNote_->setVisible(!runtime_.options().ports.isEmpty());
    // Both read the file name from mapFile_, so they have to follow its setText above.
    loadCalibration();
    showPreview();
    callsign_->setFocus();
}

// Sets the fields and, in loadedCalibration_, the state okClicked compares them with. That list is
// either empty, when no file is named or its calibration cannot be read, or has exactly five texts
// in the order of the fields.
void StationSetup::loadCalibration()
{
    MapState m;
    loadedCalibration_.clear();
    if (!mapFile_->text().trimmed().isEmpty() && loadMapInfo(m, mapFile_->text().trimmed())) {
        loadedCalibration_ = {m.cornerTexts[0], m.cornerTexts[1], m.cornerTexts[2],
                              m.cornerTexts[3], m.mapTitle};
    }
    // value() gives an empty text past the end of the list, so an empty list clears all five
    // fields, and nothing of the previous map's calibration stays behind.
    for (int i = 0; i < 5; ++i)
        calibration_[i]->setText(loadedCalibration_.value(i));
}

// Asks for the size before decoding and has the reader deliver a scaled image: 3000x1000 becomes
// 240x80 in the 240x160 label, and a smaller picture is enlarged in the same way. A format that
// cannot tell its size beforehand is read at its own.
void StationSetup::showPreview()
{
    QImageReader reader(mapFile_->text().trimmed());
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid())
        reader.setScaledSize(size.scaled(preview_->size(), Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull()) {
        // The picture goes before the text is set. A label holds one or the other, so clearing the
        // picture afterwards would wipe the message as well.
        preview_->setPixmap(QPixmap());
        preview_->setText(mapFile_->text().trimmed().isEmpty() ? tr("No map chosen")
                                                               : tr("Not an image"));
        return;
    }
    preview_->setPixmap(QPixmap::fromImage(image));
}

// Both texts must be there before either field is changed, so a latitude is never paired with the
// longitude of another place.
void StationSetup::takePointerClicked()
{
    const MapState &m = core_.map;
    if (m.pointerLatText.isEmpty() || m.pointerLonText.isEmpty()) {
        prompter_.tell(tr("Move the pointer over the map first: its position is "
                          "taken from there"));
        return;
    }
    latitude_->setText(m.pointerLatText);
    longitude_->setText(m.pointerLonText);
}

// A negative row means a new port, otherwise the row is edited. The function returns as soon as
// the editor is open; the result arrives later through accepted, and a cancelled editor leaves the
// list as it was.
void StationSetup::openPortEditor(int row)
{
    const bool adding = row < 0;
    auto *editor = new PortEditor(prompter_, adding ? tr("Add a port") : tr("Edit the port"), this);
    // The editor deletes itself once closed. accepted is emitted before that, so its description
    // can still be read there.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    const QString current = adding ? PortEditor::firstDescription() : ports_->item(row)->text();
    // A text the editor cannot read does not stop the edit: the editor opens with its starting
    // fields, and the list keeps the old text until the editor is accepted.
    if (!editor->setDescription(current))
        prompter_.tell(
            tr("The %1\nChoose its kind and fields anew.").arg(portDescriptionProblem(current)));
    // The row was fixed when the editor opened and is tested again now. If the list has become too
    // short for it, the description is appended and not lost; -1, a new port, takes the same
    // branch.
    connect(editor, &QDialog::accepted, this, [this, editor, row] {
        if (row >= 0 && row < ports_->count()) {
            ports_->item(row)->setText(editor->description());
        } else {
            ports_->addItem(editor->description());
            // The new port becomes the current one, so Edit and Remove act on it next.
            ports_->setCurrentRow(ports_->count() - 1);
        }
    });
    editor->open();
}

void StationSetup::addPortClicked()
{
    openPortEditor(-1);
}

void StationSetup::editPortClicked()
{
    // With no row chosen currentRow() is -1, which openPortEditor would take as a wish to add a
    // port.
    if (ports_->currentRow() >= 0)
        openPortEditor(ports_->currentRow());
}

void StationSetup::removePortClicked()
{
    // takeItem hands the item over to the caller, who must delete it. With no current row it
    // returns null, and deleting null does nothing.
    delete ports_->takeItem(ports_->currentRow());
}

void StationSetup::browseMapClicked()
{
    // Starts at the image already named, or in the host folder when there is none.
    const QString start = mapFile_->text().isEmpty() ? runtime_.hostFolder() : mapFile_->text();
    const QString chosen = QFileDialog::getOpenFileName(
        this, tr("Map image"), start, tr("Images (*.png *.jpg *.jpeg *.bmp *.gif);;All files (*)"));
    if (chosen.isEmpty())
        return;
    mapFile_->setText(chosen);
    loadCalibration();
    showPreview();
}

// Collects the entries, checks them, and only then writes, so a refused entry leaves the files and
// the running station untouched. The calibration is written before the settings, so it already
// lies beside the image when applyStationSettings is called.
void StationSetup::okClicked()
{
    StationSettings s = loaded_;
    s.callsign = callsign_->text().trimmed().toUpper();
    s.latitude = latitude_->text().trimmed().toUpper();
    s.longitude = longitude_->text().trimmed().toUpper();
    // Blanks inside the path go too: " wide1-1, wide2-1" becomes "WIDE1-1,WIDE2-1".
    s.path = path_->text().trimmed().toUpper().remove(u' ');
    // An empty field keeps the passcode copied from loaded_. A single blank is not empty: it is
    // trimmed to nothing and so removes the stored one.
    if (!passcode_->text().isEmpty())
        s.aprsIsPasscode = passcode_->text().trimmed();
    s.aprsIsFilter = filter_->text().trimmed();
    s.mapFile = mapFile_->text().trimmed();
    s.ports.clear();
    for (int i = 0; i < ports_->count(); ++i)
        s.ports << ports_->item(i)->text();

    QStringList cal;
    for (QLineEdit *e : std::as_const(calibration_))
        cal << e->text().trimmed();
    // cal has five entries even when they are blank, so it differs from an empty
    // loadedCalibration_. The second half catches that case: a map without calibration and five
    // blank fields count as unchanged, and no file is written. A title typed alone counts as a
    // change, and so does emptying a calibration that was loaded.
    const bool calChanged = cal != loadedCalibration_
                            && !(loadedCalibration_.isEmpty() && cal.join(QString()).isEmpty());

    // Tells one problem at a time, the settings' first. The calibration is checked only when it
    // was changed, so one already on disk does not hold up a new callsign. It needs an image,
    // because its file is named after the image.
    QString problem = stationSettingsProblem(s);
    if (problem.isEmpty() && calChanged)
        problem = s.mapFile.isEmpty() ? tr("Choose a map image for the calibration")
                                      : calibrationProblem(cal);
    if (!problem.isEmpty()) {
        prompter_.tell(problem);
        return;
    }

    // loadedCalibration_ is left as it is here. If applying the settings fails below, the next OK
    // still sees a change and writes the same calibration again.
    if (calChanged) {
        if (QString why; !writeMapInfo(s.mapFile, cal, &why)) {
            prompter_.tell(
                messageForStation(tr("Cannot write %1: %2").arg(mapInfoFileName(s.mapFile), why)));
            return;
        }
    }
    const bool mapChangedOnDisk = calChanged;
    // Noted before applyStationSettings, which may put another map in place; the comparison below
    // needs the name from before.
    const QString oldMap = runtime_.station().map() ? runtime_.station().map()->mapFile()
                                                    : QString();
    QString why;
    if (!applyStationSettings(runtime_, core_, s, &why)) {
        prompter_.tell(messageForStation(why));
        return;
    }
    // A new calibration for the same image is a changed map too.
    if (mapChangedOnDisk && oldMap == runtime_.station().map()->mapFile())
        runtime_.station().mapChanged();
    accept();
}

// ---------------------------------------------------------------- first run

FirstRunDialog::FirstRunDialog(Runtime &runtime, GuidepostCore &core, Prompter &prompter,
                               QWidget *parent)
    : QDialog(parent, fixedDialogFlags)
    , runtime_(runtime)
    , core_(core)
    , prompter_(prompter)
{
    setObjectName(QStringLiteral("FirstRun"));
    setWindowTitle(tr("Welcome to UI-Guidepost"));
    // Both paths go into one arg() call, which fills the two places together. With two calls, a
    // "%2" within the first path would be taken for the second place.
    auto *intro = new QLabel(
        tr("The station has no callsign yet. Give your callsign and the position of "
           "the information point; both are written into the station's settings "
           "(%1) and the information point's (%2). Station > Setup changes them "
           "later.")
            .arg(stationSettingsPath(runtime.hostFolder()), settingsFilePath(core.applicationDir)),
        this);
    intro->setWordWrap(true);
    intro->setObjectName(QStringLiteral("firstIntro"));
    callsign_ = field(this, "firstCallsign", tr("For example DL0GP or DL0GP-10"));
    latitude_ = field(this, "firstLatitude", tr("Example 5241.00N"));
    longitude_ = field(this, "firstLongitude", tr("Example 00230.00W"));
    // The position is carried over, but the callsign starts empty: runFirstStart opens this dialog
    // when the stored one is not valid.
    const StationSettings &s = runtime.station().settings();
    latitude_->setText(s.latitude);
    longitude_->setText(s.longitude);
    auto *form = new QFormLayout;
    form->addRow(tr("Callsign"), callsign_);
    form->addRow(tr("Latitude"), latitude_);
    form->addRow(tr("Longitude"), longitude_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("firstOk"));
    // Still the Cancel button underneath: it closes the dialog and writes nothing.
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("&Later"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("firstLater"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(460);
    connect(buttons, &QDialogButtonBox::accepted, this, &FirstRunDialog::okClicked);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Checks the callsign first, then the position, and tells the first problem found. After that it
// writes the information point's settings, updates the core, and applies the station's settings
// last.
void FirstRunDialog::okClicked()
{
    const QString callsign = callsign_->text().trimmed().toUpper();
    const QString lat = latitude_->text().trimmed().toUpper();
    const QString lon = longitude_->text().trimmed().toUpper();
    QString problem = stationCallsignProblem(callsign);
    if (problem.isEmpty())
        problem = positionProblem(lat, lon);
    if (!problem.isEmpty()) {
        prompter_.tell(problem);
        return;
    }
    // A copy of the running station's settings, so ports, path, passcode and map stay as they are.
    StationSettings s = runtime_.station().settings();
    s.callsign = callsign;
    s.latitude = lat;
    s.longitude = lon;
    // The service object stands where the station does.
    for (const auto &[key, value] : {std::pair{QStringLiteral("GUIDEPOST_LAT="), lat},
                                     std::pair{QStringLiteral("GUIDEPOST_LON="), lon}}) {
        // The two setters below are reached after both keys are written. If the longitude fails,
        // the core is not given the new position although the latitude is already in the file;
        // pressing OK again writes both.
        if (const FileResult r = core_.changeConfig(key, value, false); !r) {
            prompter_.tell(messageForStation(r.error));
            return;
        }
    }
    core_.setGUIDEPOST_LAT(lat);
    core_.setGUIDEPOST_LON(lon);
    QString why;
    if (!applyStationSettings(runtime_, core_, s, &why)) {
        prompter_.tell(messageForStation(why));
        return;
    }
    accept();
}

// Asks only while the station has no valid callsign. Later is not remembered, so the next call
// asks again until a valid one is stored.
void runFirstStart(Runtime &runtime, GuidepostCore &core, Prompter &prompter)
{
    if (aprs::isValidCallsign(runtime.station().callsign()))
        return;
    FirstRunDialog dialog(runtime, core, prompter);
    // Its own size first: the wrapped introduction would otherwise leave
    // it as tall as a screen.
    dialog.adjustSize();
    centreOnScreen(&dialog);
    // Blocks until the operator answers, which is why the dialog can live on the stack. The result
    // is ignored: after Later the caller carries on without a callsign.
    dialog.exec();
}

void setUpStationSetup(MainWindow &form, Runtime &runtime, QMenu *stationMenu)
{
    QAction *action = stationMenu->addAction(StationSetup::tr("&Setup..."));
    action->setObjectName(QStringLiteral("menuStationSetup"));
    // The lambda connected below keeps the opener alive. form and runtime are held by reference:
    // the connection ends with form, but runtime has to outlive the menu action.
    auto dialog = std::make_shared<OpenOnce<StationSetup>>([&form, &runtime] {
        return new StationSetup(runtime, form.core(), form.prompter(), &form);
    });
    QObject::connect(action, &QAction::triggered, &form,
                     [dialog] { dialog->open([](StationSetup *w) { w->fillFromSettings(); }); });
}

} // namespace guidepost
