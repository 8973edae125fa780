<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>Calibration</name>
    <message>
        <source>top left latitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>top left longitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bottom right latitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bottom right longitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The calibration&apos;s %1 &quot;%2&quot; is not a position like %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The calibration&apos;s top left corner must lie north of its bottom right corner</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The calibration&apos;s top left corner must lie west of its bottom right corner</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The map title may not hold a double quote</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>guidepost::AboutBox</name>
    <message>
        <source>About UI-Guidepost</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Platform: Linux, with its own station</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>guidepost::FirstRunDialog</name>
    <message>
        <source>Welcome to UI-Guidepost</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The station has no callsign yet. Give your callsign and the position of the information point; both are written into the station&apos;s settings (%1) and the information point&apos;s (%2). Station &gt; Setup changes them later.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>For example DL0GP or DL0GP-10</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Example 5241.00N</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Example 00230.00W</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Callsign</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Latitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Longitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Later</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>guidepost::LoopbackWindow</name>
    <message>
        <source>With a message &amp;number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Acknowledge numbered replies</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Send</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sent and received</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;From</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loopback: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Message to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1  no answer: the station&apos;s loop guard held the message back (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be a sender&apos;s callsign: the station answers callsigns such as DL9VIS or DL9VIS-1, not NOCALL and not its own</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1  sent      %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1  received  %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>guidepost::MainWindow</name>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Force MAP Refresh from the station</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Objects: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On the air: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Messages waiting: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Objects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port %1 %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>guidepost::MapPicture</name>
    <message>
        <source>Map</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Arrow keys move the pointer, Enter places an object there</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>guidepost::MapView</name>
    <message>
        <source>Problem Loading Map Information</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>guidepost::ObjectsEditorWindow</name>
    <message>
        <source>Objects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Info objects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit &amp;Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit &amp;Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Maintain</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Objects</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>guidepost::OverlayImportDialog</name>
    <message>
        <source>Open Overlay</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose an overlay and press Enter or Import, or double-click it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Overlay files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Import</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;ancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;UI-View Overlay</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>guidepost::PortEditor</name>
    <message>
        <source>KISS over TCP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A TNC that speaks KISS over TCP, such as Dire Wolf (TCP port 8001).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>APRS-IS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The internet network of APRS (TCP port 14580); the passcode and the filter are set under APRS-IS in Station Setup.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>KISS serial TNC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A TNC in KISS mode on a serial line or a USB adapter; the names under /dev/serial/by-id stay the same when the adapter is plugged in elsewhere.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Standard input and output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TNC2 text lines on the program&apos;s standard input and output, for a pipe.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loopback</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Packets typed in the Loopback window; nothing goes on the air.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A host name or address, for example 127.0.0.1 or rotate.aprs2.net</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 to 65535</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The serial device of the TNC; another name may be typed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The serial line&apos;s speed, as the TNC is set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The TNC port the station&apos;s own beacons go to (0 to 15); replies go out where their addressee was heard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kind</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Host</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TCP port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Baud</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>KISS channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>As --port: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>guidepost::SetupDialog</name>
    <message>
        <source>UI-Guidepost Setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Same call as the station</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Example 5241.00N</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Example 00230.00W</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable &amp;BroadCast</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Station &amp;Callsign</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Latitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lo&amp;ngitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Guidepost Callsign</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Guidepost &amp;Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default &amp;Path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Take from &amp;Station</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fill in the fields with the callsign and position from the station&apos;s setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;ancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UI-Guidepost Set-up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Be sure to use the same callsign as the one set in the station&apos;s setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Latitude Format Like 5241.00N</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Longitude Format Like 00230.00W</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The callsign of the Guidepost object </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only the letters A-Z, digits and ASCII signs can go on the air in a callsign or object name: &quot;%1&quot; is left out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Callsign is a maximum length of 9</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text truncated as maximum length is 36 characters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The object text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>$CALLSIGN not found in text no callsign substitution will be done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The settings could not be saved: %1
Your entries are still in the Setup window; press OK to try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to locate the station&apos;s settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Setup</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>guidepost::StationSetup</name>
    <message>
        <source>The station&apos;s ports, each as --port takes it: stdio, loopback, kiss-tcp:HOST[:PORT] (TCP port 8001 when left out, as Dire Wolf), aprs-is:HOST[:PORT] (14580), kiss-serial:DEVICE[:BAUD] (9600 baud)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1
Your entries are still in the window; press OK to try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Station Setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Station</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The callsign the station transmits as</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Example 5241.00N</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Example 00230.00W</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Take from the map &amp;pointer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The position last shown under the pointer on the map</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Latitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Longitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Digipeater path, for example WIDE1-1,WIDE2-1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Callsign</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>P&amp;osition</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pat&amp;h</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ports</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>APRS-IS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The passcode for your callsign</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server filter, for example r/52.68/-2.5/50</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pass&amp;code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Filter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Map</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The map image; its calibration file lies beside it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Map image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Top left latitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Top left longitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bottom right latitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bottom right longitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Example 52.41.00N</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Example 002.30.00W</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Example 52.00.00N</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Example 001.00.00W</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shown in the main window&apos;s caption</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>none</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>set; empty keeps it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This run uses the ports given with --port; the list here is saved for the next start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No map chosen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not an image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move the pointer over the map first: its position is taken from there</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add a port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit the port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The %1
Choose its kind and fields anew.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Images (*.png *.jpg *.jpeg *.bmp *.gif);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a map image for the calibration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Setup...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>guidepost::StationWindowSet</name>
    <message>
        <source>S&amp;tation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Traffic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Loopback (visiting station)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>guidepost::TrafficWindow</name>
    <message>
        <source>Traffic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port %1 %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
