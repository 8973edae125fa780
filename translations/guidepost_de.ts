<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Calibration</name>
    <message>
        <source>top left latitude</source>
        <translation>Breite oben links</translation>
    </message>
    <message>
        <source>top left longitude</source>
        <translation>Länge oben links</translation>
    </message>
    <message>
        <source>bottom right latitude</source>
        <translation>Breite unten rechts</translation>
    </message>
    <message>
        <source>bottom right longitude</source>
        <translation>Länge unten rechts</translation>
    </message>
    <message>
        <source>The calibration&apos;s %1 &quot;%2&quot; is not a position like %3</source>
        <translation>Die %1 der Kalibrierung „%2“ ist keine Angabe wie %3</translation>
    </message>
    <message>
        <source>The calibration&apos;s top left corner must lie north of its bottom right corner</source>
        <translation>Die linke obere Ecke der Kalibrierung muss nördlich der rechten unteren liegen</translation>
    </message>
    <message>
        <source>The calibration&apos;s top left corner must lie west of its bottom right corner</source>
        <translation>Die linke obere Ecke der Kalibrierung muss westlich der rechten unteren liegen</translation>
    </message>
    <message>
        <source>The map title may not hold a double quote</source>
        <translation>Der Kartentitel darf kein doppeltes Anführungszeichen enthalten</translation>
    </message>
</context>
<context>
    <name>guidepost::AboutBox</name>
    <message>
        <source>About UI-Guidepost</source>
        <translation>Über UI-Guidepost</translation>
    </message>
    <message>
        <source>Platform: Linux, with its own station</source>
        <translation>Plattform: Linux, mit eigener Station</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Ü&amp;ber</translation>
    </message>
</context>
<context>
    <name>guidepost::FirstRunDialog</name>
    <message>
        <source>Welcome to UI-Guidepost</source>
        <translation>Willkommen bei UI-Guidepost</translation>
    </message>
    <message>
        <source>The station has no callsign yet. Give your callsign and the position of the information point; both are written into the station&apos;s settings (%1) and the information point&apos;s (%2). Station &gt; Setup changes them later.</source>
        <translation>Die Station hat noch kein Rufzeichen. Geben Sie Ihr Rufzeichen und die Position des Informationspunkts an; beides wird in die Einstellungen der Station (%1) und in die des Informationspunkts (%2) geschrieben. Unter Station &gt; Einrichten lässt es sich später ändern.</translation>
    </message>
    <message>
        <source>For example DL0GP or DL0GP-10</source>
        <translation>Zum Beispiel DL0GP oder DL0GP-10</translation>
    </message>
    <message>
        <source>Example 5241.00N</source>
        <translation>Beispiel 5241.00N</translation>
    </message>
    <message>
        <source>Example 00230.00W</source>
        <translation>Beispiel 00230.00W</translation>
    </message>
    <message>
        <source>Callsign</source>
        <translation>Rufzeichen</translation>
    </message>
    <message>
        <source>Latitude</source>
        <translation>Breite</translation>
    </message>
    <message>
        <source>Longitude</source>
        <translation>Länge</translation>
    </message>
    <message>
        <source>&amp;Later</source>
        <translation>&amp;Später</translation>
    </message>
</context>
<context>
    <name>guidepost::LoopbackWindow</name>
    <message>
        <source>With a message &amp;number</source>
        <translation>&amp;Mit Nachrichtennummer</translation>
    </message>
    <message>
        <source>&amp;Acknowledge numbered replies</source>
        <translation>Nummerierte Antworten &amp;bestätigen</translation>
    </message>
    <message>
        <source>&amp;Send</source>
        <translation>&amp;Senden</translation>
    </message>
    <message>
        <source>Sent and received</source>
        <translation>Gesendet und empfangen</translation>
    </message>
    <message>
        <source>&amp;From</source>
        <translation>&amp;Von</translation>
    </message>
    <message>
        <source>Loopback: %1</source>
        <translation>Loopback: %1</translation>
    </message>
    <message>
        <source>&amp;Message to %1</source>
        <translation>&amp;Nachricht an %1</translation>
    </message>
    <message>
        <source>%1  no answer: the station&apos;s loop guard held the message back (%2)</source>
        <translation>%1  keine Antwort: der Schleifenschutz der Station hat die Nachricht zurückgehalten (%2)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be a sender&apos;s callsign: the station answers callsigns such as DL9VIS or DL9VIS-1, not NOCALL and not its own</source>
        <translation>„%1“ kann kein Absenderrufzeichen sein: Die Station antwortet Rufzeichen wie DL9VIS oder DL9VIS-1, nicht NOCALL und nicht ihrem eigenen</translation>
    </message>
    <message>
        <source>%1  sent      %2</source>
        <translation>%1  gesendet  %2</translation>
    </message>
    <message>
        <source>%1  received  %2</source>
        <translation>%1  empfangen %2</translation>
    </message>
</context>
<context>
    <name>guidepost::MainWindow</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Force MAP Refresh from the station</source>
        <translation>Karte von der Station neu laden</translation>
    </message>
    <message>
        <source>Objects: %1</source>
        <translation>Objekte: %1</translation>
    </message>
    <message>
        <source>On the air: %1</source>
        <translation>Auf Sendung: %1</translation>
    </message>
    <message>
        <source>Messages waiting: %1</source>
        <translation>Wartende Nachrichten: %1</translation>
    </message>
    <message>
        <source>&amp;Objects</source>
        <translation>&amp;Objekte</translation>
    </message>
    <message>
        <source>Port %1: %2</source>
        <translation>Port %1: %2</translation>
    </message>
    <message>
        <source>Port %1 %2: %3</source>
        <translation>Port %1 %2: %3</translation>
    </message>
</context>
<context>
    <name>guidepost::MapPicture</name>
    <message>
        <source>Map</source>
        <translation>Karte</translation>
    </message>
    <message>
        <source>Arrow keys move the pointer, Enter places an object there</source>
        <translation>Die Pfeiltasten bewegen den Zeiger, die Eingabetaste setzt dort ein Objekt</translation>
    </message>
</context>
<context>
    <name>guidepost::MapView</name>
    <message>
        <source>Problem Loading Map Information</source>
        <translation>Problem beim Laden der Karteninformation</translation>
    </message>
    <message>
        <source>Scroll the map across</source>
        <translation>Karte waagerecht verschieben</translation>
    </message>
    <message>
        <source>Scroll the map up and down</source>
        <translation>Karte senkrecht verschieben</translation>
    </message>
</context>
<context>
    <name>guidepost::ObjectsEditorWindow</name>
    <message>
        <source>Objects</source>
        <translation>Objekte</translation>
    </message>
    <message>
        <source>Info objects</source>
        <translation>Info-Objekte</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>Edit &amp;Text</source>
        <translation>&amp;Text bearbeiten</translation>
    </message>
    <message>
        <source>Edit &amp;Name</source>
        <translation>&amp;Name bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Maintain</source>
        <translation>&amp;Verwalten</translation>
    </message>
    <message>
        <source>Edit Objects</source>
        <translation>Objekte bearbeiten</translation>
    </message>
</context>
<context>
    <name>guidepost::OverlayImportDialog</name>
    <message>
        <source>Open Overlay</source>
        <translation>Overlay öffnen</translation>
    </message>
    <message>
        <source>Choose an overlay and press Enter or Import, or double-click it.</source>
        <translation>Wählen Sie ein Overlay und drücken Sie die Eingabetaste oder Importieren, oder doppelklicken Sie darauf.</translation>
    </message>
    <message>
        <source>Overlay files</source>
        <translation>Overlay-Dateien</translation>
    </message>
    <message>
        <source>&amp;Import</source>
        <translation>&amp;Importieren</translation>
    </message>
    <message>
        <source>C&amp;ancel</source>
        <translation>Abbre&amp;chen</translation>
    </message>
    <message>
        <source>&amp;Export</source>
        <translation>&amp;Exportieren</translation>
    </message>
    <message>
        <source>&amp;UI-View Overlay</source>
        <translation>&amp;UI-View-Overlay</translation>
    </message>
</context>
<context>
    <name>guidepost::PortEditor</name>
    <message>
        <source>KISS over TCP</source>
        <translation>KISS über TCP</translation>
    </message>
    <message>
        <source>A TNC that speaks KISS over TCP, such as Dire Wolf (TCP port 8001).</source>
        <translation>Ein TNC, der KISS über TCP spricht, wie Dire Wolf (TCP-Port 8001).</translation>
    </message>
    <message>
        <source>APRS-IS</source>
        <translation>APRS-IS</translation>
    </message>
    <message>
        <source>The internet network of APRS (TCP port 14580); the passcode and the filter are set under APRS-IS in Station Setup.</source>
        <translation>Das Internet-Netz des APRS (TCP-Port 14580); Passcode und Filter werden unter APRS-IS in der Einrichtung der Station gesetzt.</translation>
    </message>
    <message>
        <source>KISS serial TNC</source>
        <translation>Serieller KISS-TNC</translation>
    </message>
    <message>
        <source>A TNC in KISS mode on a serial line or a USB adapter; the names under /dev/serial/by-id stay the same when the adapter is plugged in elsewhere.</source>
        <translation>Ein TNC im KISS-Modus an einer seriellen Leitung oder einem USB-Adapter; die Namen unter /dev/serial/by-id bleiben gleich, wenn der Adapter anderswo eingesteckt wird.</translation>
    </message>
    <message>
        <source>Standard input and output</source>
        <translation>Standardein- und -ausgabe</translation>
    </message>
    <message>
        <source>TNC2 text lines on the program&apos;s standard input and output, for a pipe.</source>
        <translation>TNC2-Textzeilen auf der Standardein- und -ausgabe des Programms, für eine Pipe.</translation>
    </message>
    <message>
        <source>Loopback</source>
        <translation>Loopback</translation>
    </message>
    <message>
        <source>Packets typed in the Loopback window; nothing goes on the air.</source>
        <translation>Im Loopback-Fenster eingegebene Pakete; nichts wird ausgesendet.</translation>
    </message>
    <message>
        <source>A host name or address, for example 127.0.0.1 or rotate.aprs2.net</source>
        <translation>Ein Rechnername oder eine Adresse, zum Beispiel 127.0.0.1 oder rotate.aprs2.net</translation>
    </message>
    <message>
        <source>1 to 65535</source>
        <translation>1 bis 65535</translation>
    </message>
    <message>
        <source>The serial device of the TNC; another name may be typed</source>
        <translation>Die serielle Schnittstelle des TNC; ein anderer Name kann eingegeben werden</translation>
    </message>
    <message>
        <source>The serial line&apos;s speed, as the TNC is set</source>
        <translation>Die Geschwindigkeit der seriellen Leitung, wie im TNC eingestellt</translation>
    </message>
    <message>
        <source>The TNC port the station&apos;s own beacons go to (0 to 15); replies go out where their addressee was heard</source>
        <translation>Der TNC-Port für die eigenen Baken der Station (0 bis 15); Antworten gehen dorthin, wo ihr Empfänger gehört wurde</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Art</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>Rechner</translation>
    </message>
    <message>
        <source>TCP port</source>
        <translation>TCP-Port</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>Baud</source>
        <translation>Baud</translation>
    </message>
    <message>
        <source>KISS channel</source>
        <translation>KISS-Kanal</translation>
    </message>
    <message>
        <source>As --port: %1</source>
        <translation>Als --port: %1</translation>
    </message>
    <message>
        <source>The %1</source>
        <translation>The %1</translation>
    </message>
</context>
<context>
    <name>guidepost::SetupDialog</name>
    <message>
        <source>UI-Guidepost Setup</source>
        <translation>UI-Guidepost einrichten</translation>
    </message>
    <message>
        <source>Same call as the station</source>
        <translation>Dasselbe Rufzeichen wie die Station</translation>
    </message>
    <message>
        <source>Example 5241.00N</source>
        <translation>Beispiel 5241.00N</translation>
    </message>
    <message>
        <source>Example 00230.00W</source>
        <translation>Beispiel 00230.00W</translation>
    </message>
    <message>
        <source>Enable &amp;BroadCast</source>
        <translation>&amp;Aussendung einschalten</translation>
    </message>
    <message>
        <source>Station &amp;Callsign</source>
        <translation>&amp;Rufzeichen der Station</translation>
    </message>
    <message>
        <source>&amp;Latitude</source>
        <translation>&amp;Breite</translation>
    </message>
    <message>
        <source>Lo&amp;ngitude</source>
        <translation>&amp;Länge</translation>
    </message>
    <message>
        <source>&amp;Guidepost Callsign</source>
        <translation>Rufzeichen des &amp;Guidepost</translation>
    </message>
    <message>
        <source>Guidepost &amp;Text</source>
        <translation>&amp;Text des Guidepost</translation>
    </message>
    <message>
        <source>Default &amp;Path</source>
        <translation>Standard&amp;pfad</translation>
    </message>
    <message>
        <source>Take from &amp;Station</source>
        <translation>Von der &amp;Station übernehmen</translation>
    </message>
    <message>
        <source>Fill in the fields with the callsign and position from the station&apos;s setup</source>
        <translation>Füllt die Felder mit Rufzeichen und Position aus der Einrichtung der Station</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>C&amp;ancel</source>
        <translation>Abbre&amp;chen</translation>
    </message>
    <message>
        <source>UI-Guidepost Set-up</source>
        <translation>Einrichtung von UI-Guidepost</translation>
    </message>
    <message>
        <source>Be sure to use the same callsign as the one set in the station&apos;s setup</source>
        <translation>Verwenden Sie dasselbe Rufzeichen wie in der Einrichtung der Station</translation>
    </message>
    <message>
        <source>Latitude Format Like 5241.00N</source>
        <translation>Breite im Format 5241.00N</translation>
    </message>
    <message>
        <source>Longitude Format Like 00230.00W</source>
        <translation>Länge im Format 00230.00W</translation>
    </message>
    <message>
        <source>The callsign of the Guidepost object </source>
        <translation>Das Rufzeichen des Guidepost-Objekts </translation>
    </message>
    <message>
        <source>Only the letters A-Z, digits and ASCII signs can go on the air in a callsign or object name: &quot;%1&quot; is left out</source>
        <translation>Nur die Buchstaben A–Z, Ziffern und ASCII-Zeichen können in einem Rufzeichen oder Objektnamen ausgesendet werden: „%1“ wird weggelassen</translation>
    </message>
    <message>
        <source>Callsign is a maximum length of 9</source>
        <translation>Ein Rufzeichen hat höchstens 9 Zeichen</translation>
    </message>
    <message>
        <source>Text truncated as maximum length is 36 characters</source>
        <translation>Text gekürzt: er darf höchstens 36 Zeichen lang sein</translation>
    </message>
    <message>
        <source>$CALLSIGN not found in text no callsign substitution will be done</source>
        <translation>$CALLSIGN steht nicht im Text, es wird kein Rufzeichen eingesetzt</translation>
    </message>
    <message>
        <source>Unable to locate the station&apos;s settings</source>
        <translation>Die Einstellungen der Station wurden nicht gefunden</translation>
    </message>
    <message>
        <source>&amp;Setup</source>
        <translation>&amp;Einrichten</translation>
    </message>
    <message>
        <source>
Your entries are still in the Setup window; press OK to try again.</source>
        <translation>
Ihre Eingaben stehen noch im Fenster; drücken Sie OK, um es erneut zu versuchen.</translation>
    </message>
</context>
<context>
    <name>guidepost::StationSetup</name>
    <message>
        <source>%1
Your entries are still in the window; press OK to try again.</source>
        <translation>%1
Ihre Eingaben stehen noch im Fenster; drücken Sie OK, um es erneut zu versuchen.</translation>
    </message>
    <message>
        <source>Station Setup</source>
        <translation>Einrichtung der Station</translation>
    </message>
    <message>
        <source>Station</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>The callsign the station transmits as</source>
        <translation>Das Rufzeichen, unter dem die Station sendet</translation>
    </message>
    <message>
        <source>Example 5241.00N</source>
        <translation>Beispiel 5241.00N</translation>
    </message>
    <message>
        <source>Example 00230.00W</source>
        <translation>Beispiel 00230.00W</translation>
    </message>
    <message>
        <source>Take from the map &amp;pointer</source>
        <translation>Vom Karten&amp;zeiger übernehmen</translation>
    </message>
    <message>
        <source>The position last shown under the pointer on the map</source>
        <translation>Die Position, die zuletzt unter dem Zeiger auf der Karte stand</translation>
    </message>
    <message>
        <source>Latitude</source>
        <translation>Breite</translation>
    </message>
    <message>
        <source>Longitude</source>
        <translation>Länge</translation>
    </message>
    <message>
        <source>Digipeater path, for example WIDE1-1,WIDE2-1</source>
        <translation>Digipeater-Pfad, zum Beispiel WIDE1-1,WIDE2-1</translation>
    </message>
    <message>
        <source>&amp;Callsign</source>
        <translation>&amp;Rufzeichen</translation>
    </message>
    <message>
        <source>P&amp;osition</source>
        <translation>P&amp;osition</translation>
    </message>
    <message>
        <source>Pat&amp;h</source>
        <translation>P&amp;fad</translation>
    </message>
    <message>
        <source>Ports</source>
        <translation>Ports</translation>
    </message>
    <message>
        <source>Add...</source>
        <translation>Hinzufügen …</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>Bearbeiten …</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>APRS-IS</source>
        <translation>APRS-IS</translation>
    </message>
    <message>
        <source>The passcode for your callsign</source>
        <translation>Der Passcode zu Ihrem Rufzeichen</translation>
    </message>
    <message>
        <source>Server filter, for example r/52.68/-2.5/50</source>
        <translation>Serverfilter, zum Beispiel r/52.68/-2.5/50</translation>
    </message>
    <message>
        <source>Pass&amp;code</source>
        <translation>Pass&amp;code</translation>
    </message>
    <message>
        <source>&amp;Filter</source>
        <translation>F&amp;ilter</translation>
    </message>
    <message>
        <source>Map</source>
        <translation>Karte</translation>
    </message>
    <message>
        <source>The map image; its calibration file lies beside it</source>
        <translation>Das Kartenbild; seine Kalibrierdatei liegt daneben</translation>
    </message>
    <message>
        <source>Choose...</source>
        <translation>Auswählen …</translation>
    </message>
    <message>
        <source>&amp;Image</source>
        <translation>&amp;Bild</translation>
    </message>
    <message>
        <source>Map image</source>
        <translation>Kartenbild</translation>
    </message>
    <message>
        <source>Top left latitude</source>
        <translation>Breite oben links</translation>
    </message>
    <message>
        <source>Top left longitude</source>
        <translation>Länge oben links</translation>
    </message>
    <message>
        <source>Bottom right latitude</source>
        <translation>Breite unten rechts</translation>
    </message>
    <message>
        <source>Bottom right longitude</source>
        <translation>Länge unten rechts</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Example 52.41.00N</source>
        <translation>Beispiel 52.41.00N</translation>
    </message>
    <message>
        <source>Example 002.30.00W</source>
        <translation>Beispiel 002.30.00W</translation>
    </message>
    <message>
        <source>Example 52.00.00N</source>
        <translation>Beispiel 52.00.00N</translation>
    </message>
    <message>
        <source>Example 001.00.00W</source>
        <translation>Beispiel 001.00.00W</translation>
    </message>
    <message>
        <source>Shown in the main window&apos;s caption</source>
        <translation>Erscheint in der Titelleiste des Hauptfensters</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keiner</translation>
    </message>
    <message>
        <source>set; empty keeps it</source>
        <translation>gesetzt; leer lassen behält ihn</translation>
    </message>
    <message>
        <source>This run uses the ports given with --port; the list here is saved for the next start.</source>
        <translation>Dieser Lauf verwendet die mit --port angegebenen Ports; die Liste hier wird für den nächsten Start gespeichert.</translation>
    </message>
    <message>
        <source>No map chosen</source>
        <translation>Keine Karte gewählt</translation>
    </message>
    <message>
        <source>Not an image</source>
        <translation>Kein Bild</translation>
    </message>
    <message>
        <source>Move the pointer over the map first: its position is taken from there</source>
        <translation>Bewegen Sie zuerst den Zeiger über die Karte: die Position wird von dort übernommen</translation>
    </message>
    <message>
        <source>Add a port</source>
        <translation>Port hinzufügen</translation>
    </message>
    <message>
        <source>Edit the port</source>
        <translation>Port bearbeiten</translation>
    </message>
    <message>
        <source>The %1
Choose its kind and fields anew.</source>
        <translation>The %1
Wählen Sie Art und Felder neu.</translation>
    </message>
    <message>
        <source>Images (*.png *.jpg *.jpeg *.bmp *.gif);;All files (*)</source>
        <translation>Bilder (*.png *.jpg *.jpeg *.bmp *.gif);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Choose a map image for the calibration</source>
        <translation>Wählen Sie ein Kartenbild für die Kalibrierung</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>&amp;Setup...</source>
        <translation>&amp;Einrichten …</translation>
    </message>
    <message>
        <source>The station&apos;s ports, each as --port takes it: </source>
        <translation>Die Ports der Station, jeder so, wie --port ihn nimmt: </translation>
    </message>
</context>
<context>
    <name>guidepost::StationWindowSet</name>
    <message>
        <source>S&amp;tation</source>
        <translation>S&amp;tation</translation>
    </message>
    <message>
        <source>&amp;Traffic</source>
        <translation>&amp;Verkehr</translation>
    </message>
    <message>
        <source>&amp;Loopback (visiting station)</source>
        <translation>&amp;Loopback (Gaststation)</translation>
    </message>
</context>
<context>
    <name>guidepost::TrafficWindow</name>
    <message>
        <source>Traffic</source>
        <translation>Verkehr</translation>
    </message>
    <message>
        <source>Port %1 %2: %3</source>
        <translation>Port %1 %2: %3</translation>
    </message>
</context>
</TS>
