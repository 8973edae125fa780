<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>Calibration</name>
    <message>
        <source>top left latitude</source>
        <translation>latitude en haut à gauche</translation>
    </message>
    <message>
        <source>top left longitude</source>
        <translation>longitude en haut à gauche</translation>
    </message>
    <message>
        <source>bottom right latitude</source>
        <translation>latitude en bas à droite</translation>
    </message>
    <message>
        <source>bottom right longitude</source>
        <translation>longitude en bas à droite</translation>
    </message>
    <message>
        <source>The calibration&apos;s %1 &quot;%2&quot; is not a position like %3</source>
        <translation>La %1 de l&apos;étalonnage «&#xa0;%2&#xa0;» n&apos;est pas une position comme %3</translation>
    </message>
    <message>
        <source>The calibration&apos;s top left corner must lie north of its bottom right corner</source>
        <translation>Le coin en haut à gauche de l&apos;étalonnage doit se trouver au nord du coin en bas à droite</translation>
    </message>
    <message>
        <source>The calibration&apos;s top left corner must lie west of its bottom right corner</source>
        <translation>Le coin en haut à gauche de l&apos;étalonnage doit se trouver à l&apos;ouest du coin en bas à droite</translation>
    </message>
    <message>
        <source>The map title may not hold a double quote</source>
        <translation>Le titre de la carte ne peut pas contenir de guillemet double</translation>
    </message>
</context>
<context>
    <name>guidepost::AboutBox</name>
    <message>
        <source>About UI-Guidepost</source>
        <translation>À propos d&apos;UI-Guidepost</translation>
    </message>
    <message>
        <source>Platform: Linux, with its own station</source>
        <translation>Plateforme&#xa0;: Linux, avec sa station</translation>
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
        <translation>À &amp;propos</translation>
    </message>
</context>
<context>
    <name>guidepost::FirstRunDialog</name>
    <message>
        <source>Welcome to UI-Guidepost</source>
        <translation>Bienvenue dans UI-Guidepost</translation>
    </message>
    <message>
        <source>The station has no callsign yet. Give your callsign and the position of the information point; both are written into the station&apos;s settings (%1) and the information point&apos;s (%2). Station &gt; Setup changes them later.</source>
        <translation>La station n&apos;a pas encore d&apos;indicatif. Indiquez votre indicatif et la position du point d&apos;information&#xa0;; tous deux sont écrits dans les réglages de la station (%1) et dans ceux du point d&apos;information (%2). Station &gt; Configuration permet de les modifier plus tard.</translation>
    </message>
    <message>
        <source>For example DL0GP or DL0GP-10</source>
        <translation>Par exemple DL0GP ou DL0GP-10</translation>
    </message>
    <message>
        <source>Example 5241.00N</source>
        <translation>Exemple 5241.00N</translation>
    </message>
    <message>
        <source>Example 00230.00W</source>
        <translation>Exemple 00230.00W</translation>
    </message>
    <message>
        <source>Callsign</source>
        <translation>Indicatif</translation>
    </message>
    <message>
        <source>Latitude</source>
        <translation>Latitude</translation>
    </message>
    <message>
        <source>Longitude</source>
        <translation>Longitude</translation>
    </message>
    <message>
        <source>&amp;Later</source>
        <translation>Plus &amp;tard</translation>
    </message>
</context>
<context>
    <name>guidepost::LoopbackWindow</name>
    <message>
        <source>With a message &amp;number</source>
        <translation>Avec un &amp;numéro de message</translation>
    </message>
    <message>
        <source>&amp;Acknowledge numbered replies</source>
        <translation>&amp;Acquitter les réponses numérotées</translation>
    </message>
    <message>
        <source>&amp;Send</source>
        <translation>&amp;Envoyer</translation>
    </message>
    <message>
        <source>Sent and received</source>
        <translation>Envoyés et reçus</translation>
    </message>
    <message>
        <source>&amp;From</source>
        <translation>&amp;De</translation>
    </message>
    <message>
        <source>Loopback: %1</source>
        <translation>Boucle locale&#xa0;: %1</translation>
    </message>
    <message>
        <source>&amp;Message to %1</source>
        <translation>&amp;Message à %1</translation>
    </message>
    <message>
        <source>%1  no answer: the station&apos;s loop guard held the message back (%2)</source>
        <translation>%1  pas de réponse&#xa0;: la protection contre les boucles de la station a retenu le message (%2)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be a sender&apos;s callsign: the station answers callsigns such as DL9VIS or DL9VIS-1, not NOCALL and not its own</source>
        <translation>«&#xa0;%1&#xa0;» ne peut pas être l&apos;indicatif d&apos;un expéditeur&#xa0;: la station répond aux indicatifs comme DL9VIS ou DL9VIS-1, ni à NOCALL ni au sien</translation>
    </message>
    <message>
        <source>%1  sent      %2</source>
        <translation>%1  envoyé    %2</translation>
    </message>
    <message>
        <source>%1  received  %2</source>
        <translation>%1  reçu      %2</translation>
    </message>
</context>
<context>
    <name>guidepost::MainWindow</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>Force MAP Refresh from the station</source>
        <translation>Recharger la carte depuis la station</translation>
    </message>
    <message>
        <source>Objects: %1</source>
        <translation>Objets&#xa0;: %1</translation>
    </message>
    <message>
        <source>On the air: %1</source>
        <translation>À l&apos;antenne&#xa0;: %1</translation>
    </message>
    <message>
        <source>Messages waiting: %1</source>
        <translation>Messages en attente&#xa0;: %1</translation>
    </message>
    <message>
        <source>&amp;Objects</source>
        <translation>&amp;Objets</translation>
    </message>
    <message>
        <source>Port %1: %2</source>
        <translation>Port %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Port %1 %2: %3</source>
        <translation>Port %1 %2&#xa0;: %3</translation>
    </message>
</context>
<context>
    <name>guidepost::MapPicture</name>
    <message>
        <source>Map</source>
        <translation>Carte</translation>
    </message>
    <message>
        <source>Arrow keys move the pointer, Enter places an object there</source>
        <translation>Les flèches déplacent le pointeur, Entrée y place un objet</translation>
    </message>
</context>
<context>
    <name>guidepost::MapView</name>
    <message>
        <source>Problem Loading Map Information</source>
        <translation>Problème au chargement des informations de la carte</translation>
    </message>
    <message>
        <source>Scroll the map across</source>
        <translation>Faire défiler la carte horizontalement</translation>
    </message>
    <message>
        <source>Scroll the map up and down</source>
        <translation>Faire défiler la carte verticalement</translation>
    </message>
</context>
<context>
    <name>guidepost::ObjectsEditorWindow</name>
    <message>
        <source>Objects</source>
        <translation>Objets</translation>
    </message>
    <message>
        <source>Info objects</source>
        <translation>Objets d&apos;information</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Supprimer</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Restaurer</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>Edit &amp;Text</source>
        <translation>Modifier le &amp;texte</translation>
    </message>
    <message>
        <source>Edit &amp;Name</source>
        <translation>Modifier le &amp;nom</translation>
    </message>
    <message>
        <source>&amp;Maintain</source>
        <translation>&amp;Gérer</translation>
    </message>
    <message>
        <source>Edit Objects</source>
        <translation>Modifier les objets</translation>
    </message>
</context>
<context>
    <name>guidepost::OverlayImportDialog</name>
    <message>
        <source>Open Overlay</source>
        <translation>Ouvrir un overlay</translation>
    </message>
    <message>
        <source>Choose an overlay and press Enter or Import, or double-click it.</source>
        <translation>Choisissez un overlay et appuyez sur Entrée ou Importer, ou double-cliquez dessus.</translation>
    </message>
    <message>
        <source>Overlay files</source>
        <translation>Fichiers d&apos;overlay</translation>
    </message>
    <message>
        <source>&amp;Import</source>
        <translation>&amp;Importer</translation>
    </message>
    <message>
        <source>C&amp;ancel</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>&amp;Export</source>
        <translation>&amp;Exporter</translation>
    </message>
    <message>
        <source>&amp;UI-View Overlay</source>
        <translation>Overlay &amp;UI-View</translation>
    </message>
</context>
<context>
    <name>guidepost::PortEditor</name>
    <message>
        <source>KISS over TCP</source>
        <translation>KISS sur TCP</translation>
    </message>
    <message>
        <source>A TNC that speaks KISS over TCP, such as Dire Wolf (TCP port 8001).</source>
        <translation>Un TNC qui parle KISS sur TCP, comme Dire Wolf (port TCP 8001).</translation>
    </message>
    <message>
        <source>APRS-IS</source>
        <translation>APRS-IS</translation>
    </message>
    <message>
        <source>The internet network of APRS (TCP port 14580); the passcode and the filter are set under APRS-IS in Station Setup.</source>
        <translation>Le réseau internet de l&apos;APRS (port TCP 14580)&#xa0;; le code d&apos;accès et le filtre se règlent sous APRS-IS dans la configuration de la station.</translation>
    </message>
    <message>
        <source>KISS serial TNC</source>
        <translation>TNC KISS série</translation>
    </message>
    <message>
        <source>A TNC in KISS mode on a serial line or a USB adapter; the names under /dev/serial/by-id stay the same when the adapter is plugged in elsewhere.</source>
        <translation>Un TNC en mode KISS sur une ligne série ou un adaptateur USB&#xa0;; les noms sous /dev/serial/by-id restent les mêmes quand l&apos;adaptateur est branché ailleurs.</translation>
    </message>
    <message>
        <source>Standard input and output</source>
        <translation>Entrée et sortie standard</translation>
    </message>
    <message>
        <source>TNC2 text lines on the program&apos;s standard input and output, for a pipe.</source>
        <translation>Des lignes de texte TNC2 sur l&apos;entrée et la sortie standard du programme, pour un tube.</translation>
    </message>
    <message>
        <source>Loopback</source>
        <translation>Boucle locale</translation>
    </message>
    <message>
        <source>Packets typed in the Loopback window; nothing goes on the air.</source>
        <translation>Des paquets saisis dans la fenêtre Boucle locale&#xa0;; rien ne part à l&apos;antenne.</translation>
    </message>
    <message>
        <source>A host name or address, for example 127.0.0.1 or rotate.aprs2.net</source>
        <translation>Un nom d&apos;hôte ou une adresse, par exemple 127.0.0.1 ou rotate.aprs2.net</translation>
    </message>
    <message>
        <source>1 to 65535</source>
        <translation>1 à 65535</translation>
    </message>
    <message>
        <source>The serial device of the TNC; another name may be typed</source>
        <translation>Le périphérique série du TNC&#xa0;; un autre nom peut être saisi</translation>
    </message>
    <message>
        <source>The serial line&apos;s speed, as the TNC is set</source>
        <translation>La vitesse de la ligne série, telle que réglée sur le TNC</translation>
    </message>
    <message>
        <source>The TNC port the station&apos;s own beacons go to (0 to 15); replies go out where their addressee was heard</source>
        <translation>Le port du TNC où partent les balises de la station (0 à 15)&#xa0;; les réponses partent là où leur destinataire a été entendu</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>Hôte</translation>
    </message>
    <message>
        <source>TCP port</source>
        <translation>Port TCP</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Périphérique</translation>
    </message>
    <message>
        <source>Baud</source>
        <translation>Bauds</translation>
    </message>
    <message>
        <source>KISS channel</source>
        <translation>Canal KISS</translation>
    </message>
    <message>
        <source>As --port: %1</source>
        <translation>En --port&#xa0;: %1</translation>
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
        <translation>Configuration d&apos;UI-Guidepost</translation>
    </message>
    <message>
        <source>Same call as the station</source>
        <translation>Même indicatif que la station</translation>
    </message>
    <message>
        <source>Example 5241.00N</source>
        <translation>Exemple 5241.00N</translation>
    </message>
    <message>
        <source>Example 00230.00W</source>
        <translation>Exemple 00230.00W</translation>
    </message>
    <message>
        <source>Enable &amp;BroadCast</source>
        <translation>Activer la &amp;diffusion</translation>
    </message>
    <message>
        <source>Station &amp;Callsign</source>
        <translation>&amp;Indicatif de la station</translation>
    </message>
    <message>
        <source>&amp;Latitude</source>
        <translation>&amp;Latitude</translation>
    </message>
    <message>
        <source>Lo&amp;ngitude</source>
        <translation>Lo&amp;ngitude</translation>
    </message>
    <message>
        <source>&amp;Guidepost Callsign</source>
        <translation>Indicatif du &amp;Guidepost</translation>
    </message>
    <message>
        <source>Guidepost &amp;Text</source>
        <translation>&amp;Texte du Guidepost</translation>
    </message>
    <message>
        <source>Default &amp;Path</source>
        <translation>&amp;Chemin par défaut</translation>
    </message>
    <message>
        <source>Take from &amp;Station</source>
        <translation>Reprendre de la &amp;station</translation>
    </message>
    <message>
        <source>Fill in the fields with the callsign and position from the station&apos;s setup</source>
        <translation>Remplit les champs avec l&apos;indicatif et la position de la configuration de la station</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>C&amp;ancel</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>UI-Guidepost Set-up</source>
        <translation>Configuration d&apos;UI-Guidepost</translation>
    </message>
    <message>
        <source>Be sure to use the same callsign as the one set in the station&apos;s setup</source>
        <translation>Veillez à utiliser le même indicatif que dans la configuration de la station</translation>
    </message>
    <message>
        <source>Latitude Format Like 5241.00N</source>
        <translation>Latitude au format 5241.00N</translation>
    </message>
    <message>
        <source>Longitude Format Like 00230.00W</source>
        <translation>Longitude au format 00230.00W</translation>
    </message>
    <message>
        <source>The callsign of the Guidepost object </source>
        <translation>L&apos;indicatif de l&apos;objet Guidepost </translation>
    </message>
    <message>
        <source>Only the letters A-Z, digits and ASCII signs can go on the air in a callsign or object name: &quot;%1&quot; is left out</source>
        <translation>Seuls les lettres A à Z, les chiffres et les signes ASCII peuvent partir à l&apos;antenne dans un indicatif ou un nom d&apos;objet&#xa0;: «&#xa0;%1&#xa0;» est omis</translation>
    </message>
    <message>
        <source>Callsign is a maximum length of 9</source>
        <translation>Un indicatif compte au plus 9 caractères</translation>
    </message>
    <message>
        <source>Text truncated as maximum length is 36 characters</source>
        <translation>Texte tronqué&#xa0;: il compte au plus 36 caractères</translation>
    </message>
    <message>
        <source>$CALLSIGN not found in text no callsign substitution will be done</source>
        <translation>$CALLSIGN absent du texte&#xa0;: aucun indicatif ne sera inséré</translation>
    </message>
    <message>
        <source>Unable to locate the station&apos;s settings</source>
        <translation>Les réglages de la station sont introuvables</translation>
    </message>
    <message>
        <source>&amp;Setup</source>
        <translation>&amp;Configuration</translation>
    </message>
    <message>
        <source>
Your entries are still in the Setup window; press OK to try again.</source>
        <translation>
Vos saisies sont toujours dans la fenêtre&#xa0;; appuyez sur OK pour réessayer.</translation>
    </message>
</context>
<context>
    <name>guidepost::StationSetup</name>
    <message>
        <source>%1
Your entries are still in the window; press OK to try again.</source>
        <translation>%1
Vos saisies sont toujours dans la fenêtre&#xa0;; appuyez sur OK pour réessayer.</translation>
    </message>
    <message>
        <source>Station Setup</source>
        <translation>Configuration de la station</translation>
    </message>
    <message>
        <source>Station</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>The callsign the station transmits as</source>
        <translation>L&apos;indicatif sous lequel la station émet</translation>
    </message>
    <message>
        <source>Example 5241.00N</source>
        <translation>Exemple 5241.00N</translation>
    </message>
    <message>
        <source>Example 00230.00W</source>
        <translation>Exemple 00230.00W</translation>
    </message>
    <message>
        <source>Take from the map &amp;pointer</source>
        <translation>Prendre sous le &amp;pointeur de la carte</translation>
    </message>
    <message>
        <source>The position last shown under the pointer on the map</source>
        <translation>La dernière position affichée sous le pointeur sur la carte</translation>
    </message>
    <message>
        <source>Latitude</source>
        <translation>Latitude</translation>
    </message>
    <message>
        <source>Longitude</source>
        <translation>Longitude</translation>
    </message>
    <message>
        <source>Digipeater path, for example WIDE1-1,WIDE2-1</source>
        <translation>Chemin des digipeaters, par exemple WIDE1-1,WIDE2-1</translation>
    </message>
    <message>
        <source>&amp;Callsign</source>
        <translation>&amp;Indicatif</translation>
    </message>
    <message>
        <source>P&amp;osition</source>
        <translation>P&amp;osition</translation>
    </message>
    <message>
        <source>Pat&amp;h</source>
        <translation>C&amp;hemin</translation>
    </message>
    <message>
        <source>Ports</source>
        <translation>Ports</translation>
    </message>
    <message>
        <source>Add...</source>
        <translation>Ajouter…</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>Modifier…</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
    <message>
        <source>APRS-IS</source>
        <translation>APRS-IS</translation>
    </message>
    <message>
        <source>The passcode for your callsign</source>
        <translation>Le code d&apos;accès de votre indicatif</translation>
    </message>
    <message>
        <source>Server filter, for example r/52.68/-2.5/50</source>
        <translation>Filtre du serveur, par exemple r/52.68/-2.5/50</translation>
    </message>
    <message>
        <source>Pass&amp;code</source>
        <translation>Code d&apos;a&amp;ccès</translation>
    </message>
    <message>
        <source>&amp;Filter</source>
        <translation>&amp;Filtre</translation>
    </message>
    <message>
        <source>Map</source>
        <translation>Carte</translation>
    </message>
    <message>
        <source>The map image; its calibration file lies beside it</source>
        <translation>L&apos;image de la carte&#xa0;; son fichier d&apos;étalonnage se trouve à côté</translation>
    </message>
    <message>
        <source>Choose...</source>
        <translation>Choisir…</translation>
    </message>
    <message>
        <source>&amp;Image</source>
        <translation>I&amp;mage</translation>
    </message>
    <message>
        <source>Map image</source>
        <translation>Image de la carte</translation>
    </message>
    <message>
        <source>Top left latitude</source>
        <translation>Latitude en haut à gauche</translation>
    </message>
    <message>
        <source>Top left longitude</source>
        <translation>Longitude en haut à gauche</translation>
    </message>
    <message>
        <source>Bottom right latitude</source>
        <translation>Latitude en bas à droite</translation>
    </message>
    <message>
        <source>Bottom right longitude</source>
        <translation>Longitude en bas à droite</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titre</translation>
    </message>
    <message>
        <source>Example 52.41.00N</source>
        <translation>Exemple 52.41.00N</translation>
    </message>
    <message>
        <source>Example 002.30.00W</source>
        <translation>Exemple 002.30.00W</translation>
    </message>
    <message>
        <source>Example 52.00.00N</source>
        <translation>Exemple 52.00.00N</translation>
    </message>
    <message>
        <source>Example 001.00.00W</source>
        <translation>Exemple 001.00.00W</translation>
    </message>
    <message>
        <source>Shown in the main window&apos;s caption</source>
        <translation>Affiché dans la barre de titre de la fenêtre principale</translation>
    </message>
    <message>
        <source>none</source>
        <translation>aucun</translation>
    </message>
    <message>
        <source>set; empty keeps it</source>
        <translation>défini&#xa0;; laisser vide le conserve</translation>
    </message>
    <message>
        <source>This run uses the ports given with --port; the list here is saved for the next start.</source>
        <translation>Cette exécution utilise les ports donnés par --port&#xa0;; la liste ci-contre est enregistrée pour le prochain démarrage.</translation>
    </message>
    <message>
        <source>No map chosen</source>
        <translation>Aucune carte choisie</translation>
    </message>
    <message>
        <source>Not an image</source>
        <translation>Pas une image</translation>
    </message>
    <message>
        <source>Move the pointer over the map first: its position is taken from there</source>
        <translation>Déplacez d&apos;abord le pointeur sur la carte&#xa0;: la position est prise à cet endroit</translation>
    </message>
    <message>
        <source>Add a port</source>
        <translation>Ajouter un port</translation>
    </message>
    <message>
        <source>Edit the port</source>
        <translation>Modifier le port</translation>
    </message>
    <message>
        <source>The %1
Choose its kind and fields anew.</source>
        <translation>The %1
Choisissez à nouveau son type et ses champs.</translation>
    </message>
    <message>
        <source>Images (*.png *.jpg *.jpeg *.bmp *.gif);;All files (*)</source>
        <translation>Images (*.png *.jpg *.jpeg *.bmp *.gif);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>Choose a map image for the calibration</source>
        <translation>Choisissez une image de carte pour l&apos;étalonnage</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>Impossible d&apos;écrire %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>&amp;Setup...</source>
        <translation>&amp;Configuration…</translation>
    </message>
    <message>
        <source>The station&apos;s ports, each as --port takes it: </source>
        <translation>Les ports de la station, chacun tel que --port le prend&#xa0;: </translation>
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
        <translation>&amp;Trafic</translation>
    </message>
    <message>
        <source>&amp;Loopback (visiting station)</source>
        <translation>&amp;Boucle locale (station visiteuse)</translation>
    </message>
</context>
<context>
    <name>guidepost::TrafficWindow</name>
    <message>
        <source>Traffic</source>
        <translation>Trafic</translation>
    </message>
    <message>
        <source>Port %1 %2: %3</source>
        <translation>Port %1 %2&#xa0;: %3</translation>
    </message>
</context>
</TS>
