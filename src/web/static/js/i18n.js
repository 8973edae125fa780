// The pages' texts in German and French, in the language the server chose
// from the browser's Accept-Language (the page's lang). What the station
// sends and the server's own messages stay as they are.

export const lang = ['de', 'fr'].includes(document.documentElement.lang) ? document.documentElement.lang : 'en';

const de = {
  'Status': 'Status', 'Traffic': 'Verkehr', 'Map': 'Karte', 'Stations heard': 'Gehörte Stationen',
  'Messages': 'Nachrichten', 'Objects': 'Objekte', 'Setup': 'Einstellungen', 'Statistics': 'Statistik',
  'Log out': 'Abmelden', 'Log in': 'Anmelden', 'Password': 'Passwort', 'Version': 'Version',
  'Station callsign': 'Rufzeichen der Station', 'Service object': 'Dienstobjekt', 'Up for': 'Läuft seit',
  'History': 'Verlauf', 'Ports': 'Ports', 'Port': 'Port', 'Transport': 'Übertragung', 'State': 'Zustand',
  'Objects on the air': 'Objekte auf Sendung', 'Name': 'Name', 'Withdrawn at': 'Zurückgezogen um',
  'Messages waiting for an ack': 'Nachrichten, die auf eine Bestätigung warten', 'To': 'An',
  'Number': 'Nummer', 'Copies': 'Kopien', 'Text': 'Text', 'Counters': 'Zähler', 'Callsign': 'Rufzeichen',
  'Type': 'Art', 'all': 'alle', 'position': 'Position', 'object': 'Objekt', 'item': 'Item',
  'message': 'Nachricht', 'query': 'Anfrage', 'ack': 'Bestätigung', 'rej': 'Ablehnung', 'reject': 'Ablehnung',
  'status': 'Status', 'weather': 'Wetter', 'telemetry': 'Telemetrie', 'thirdparty': 'Drittverkehr',
  'third party': 'Drittverkehr', 'other': 'andere', 'Raw lines': 'Rohzeilen', 'Filter': 'Filtern',
  'Time': 'Zeit', 'Dir': 'Richtung', 'From': 'Von', 'Position': 'Position', 'Raw line': 'Rohzeile',
  'Older': 'Ältere',
  'Click the map to place an info object there; with the keyboard, move the map with the arrow keys, zoom with + and -, and press Enter to place one at the cross.':
    'Klicken Sie in die Karte, um dort ein Info-Objekt zu setzen; mit der Tastatur verschieben die Pfeiltasten die Karte, + und - zoomen, und die Eingabetaste setzt eines am Kreuz.',
  'Please enter the name of the command you wish this object to respond to':
    'Bitte geben Sie den Namen des Befehls ein, auf den dieses Objekt antworten soll',
  'Please enter the text which supports this command, upto 55 characters':
    'Bitte geben Sie den Text zu diesem Befehl ein, bis zu 55 Zeichen',
  'OK': 'OK', 'Cancel': 'Abbrechen', 'Heard in': 'Gehört in', 'the last hour': 'der letzten Stunde',
  'the last 24 hours': 'den letzten 24 Stunden', 'the last 7 days': 'den letzten 7 Tagen',
  'the last 30 days': 'den letzten 30 Tagen', 'Last heard': 'Zuletzt gehört', 'Packets': 'Pakete',
  'Distance': 'Entfernung', 'Bearing': 'Richtung', 'Asked and answered': 'Gefragt und beantwortet',
  'Station': 'Station', 'Show': 'Zeigen', 'Message to send': 'Zu sendende Nachricht', 'Send': 'Senden',
  'Search': 'Suchen', 'No objects yet: click the map to place one, or add one below.':
    'Noch keine Objekte: klicken Sie in die Karte, um eines zu setzen, oder fügen Sie unten eines hinzu.',
  'Latitude': 'Breite', 'Longitude': 'Länge', 'Add an object': 'Ein Objekt hinzufügen', 'Add': 'Hinzufügen',
  'UI-View Overlay': 'UI-View-Overlay', 'Export': 'Exportieren', 'Import': 'Importieren',
  'UI-Guidepost Set-up': 'UI-Guidepost einrichten', 'Station Callsign': 'Rufzeichen der Station',
  'Guidepost Callsign': 'Guidepost-Rufzeichen', 'Guidepost Text': 'Guidepost-Text', 'Default Path': 'Standardpfad',
  'Enable BroadCast': 'Aussendung einschalten', 'Ports, one a line, as for --port': 'Ports, einer je Zeile, wie für --port',
  'stdio, loopback, kiss-tcp:HOST[:PORT] (8001), aprs-is:HOST[:PORT] (14580), kiss-serial:DEVICE[:BAUD] (9600); a KISS port may end in ,channel=N (0 to 15).':
    'stdio, loopback, kiss-tcp:HOST[:PORT] (8001), aprs-is:HOST[:PORT] (14580), kiss-serial:GERÄT[:BAUD] (9600); ein KISS-Port kann auf ,channel=N (0 bis 15) enden.',
  'This run uses the ports given with --port; the list here is saved for the next start.':
    'Dieser Lauf nutzt die mit --port angegebenen Ports; die Liste hier wird für den nächsten Start gespeichert.',
  'Path': 'Pfad', 'APRS-IS passcode': 'APRS-IS-Passcode', 'APRS-IS filter': 'APRS-IS-Filter',
  'Queries answered per hour, last 24 hours': 'Beantwortete Anfragen je Stunde, letzte 24 Stunden',
  'Queries answered per day, last 30 days': 'Beantwortete Anfragen je Tag, letzte 30 Tage',
  'Per command': 'Je Befehl', 'Command': 'Befehl', '24 hours': '24 Stunden', '30 days': '30 Tage',
  'Per station': 'Je Station', 'Packets per port': 'Pakete je Port', 'Heard, 24 hours': 'Gehört, 24 Stunden',
  'Sent, 24 hours': 'Gesendet, 24 Stunden', 'Heard, 30 days': 'Gehört, 30 Tage', 'Sent, 30 days': 'Gesendet, 30 Tage',
  'Stations heard, 24 hours': 'Gehörte Stationen, 24 Stunden', 'Stations heard, 30 days': 'Gehörte Stationen, 30 Tage',
  "The station's map": 'Die Karte der Station',
  'Done': 'Erledigt', 'd': 'T', 'h': 'Std', 'min': 'Min', 'kept': 'wird geführt', 'off: %1': 'aus: %1',
  'stays': 'bleibt', 'Packets received': 'Pakete empfangen', 'Packets sent': 'Pakete gesendet',
  'Queries answered': 'Anfragen beantwortet', 'Acks received': 'Bestätigungen empfangen',
  'Acks sent': 'Bestätigungen gesendet', 'Retries': 'Wiederholungen', 'Messages given up': 'Aufgegebene Nachrichten',
  'Announcements': 'Ankündigungen', 'Info objects stored': 'Gespeicherte Info-Objekte', 'live': 'live',
  'not live': 'nicht live', 'Edit Name': 'Name ändern', 'Edit Text': 'Text ändern', 'Delete': 'Löschen',
  'Delete %1?': '%1 löschen?', '%1 of %2 objects': '%1 von %2 Objekten',
  ' - the Objects editor window is open: changes wait until it closes':
    ' – das Fenster des Objekt-Editors ist offen: Änderungen warten, bis es geschlossen ist',
  'Messages to it': 'Nachrichten', 'No history: %1': 'Kein Verlauf: %1', 'Nothing yet': 'Noch nichts',
  '%1 stations': '%1 Stationen', 'acked': 'bestätigt', 'waiting for an ack': 'wartet auf Bestätigung',
  'given up': 'aufgegeben', 'rejected': 'abgelehnt', '%1 copies': '%1 Kopien', 'answered: %1': 'beantwortet: %1',
  'nothing sent': 'nichts gesendet', 'Symbol': 'Symbol', 'Status text': 'Statustext', 'Web console': 'Web-Konsole',
  ', public pages': ', öffentliche Seiten', 'History kept': 'Verlauf wird geführt', '%1 days': '%1 Tage',
  'world map': 'Weltkarte', 'No password is set: set one with guidepostd --set-web-password as the user the program runs as (for the installed service, as root: runuser -u guidepost -- guidepostd --set-web-password), then restart it':
    'Kein Passwort gesetzt: setzen Sie eines mit guidepostd --set-web-password als der Benutzer, unter dem das Programm läuft (für den installierten Dienst als root: runuser -u guidepost -- guidepostd --set-web-password), und starten Sie es dann neu',
  'Enter a name': 'Bitte einen Namen eingeben', 'Not a latitude such as 5241.00N': 'Keine Breite wie 5241.00N',
  'Not a longitude such as 00230.00W': 'Keine Länge wie 00230.00W', 'Choose a station': 'Wählen Sie eine Station',
  'Click on the map image to place an object': 'Klicken Sie auf das Kartenbild, um ein Objekt zu setzen',
  'The station has no map': 'Die Station hat keine Karte', 'Lat %1 Long %2': 'Breite %1 Länge %2',
  'The station': 'Die Station', 'on port %1': 'auf Port %1', 'channel %1': 'Kanal %1',
  '%1 packets shown': '%1 Pakete angezeigt', 'nothing older': 'nichts Älteres',
  'No messages with %1 yet': 'Noch keine Nachrichten mit %1', '%1 sent from this console': '%1 von dieser Konsole gesendet',
  'Sending...': 'Wird gesendet …', 'Station heard': 'Gehörte Station',
  'not answered (the loop guard, or no such command)': 'nicht beantwortet (Schleifenschutz oder unbekannter Befehl)',
};

const fr = {
  'Status': 'État', 'Traffic': 'Trafic', 'Map': 'Carte', 'Stations heard': 'Stations entendues',
  'Messages': 'Messages', 'Objects': 'Objets', 'Setup': 'Réglages', 'Statistics': 'Statistiques',
  'Log out': 'Se déconnecter', 'Log in': 'Se connecter', 'Password': 'Mot de passe', 'Version': 'Version',
  'Station callsign': 'Indicatif de la station', 'Service object': 'Objet de service', 'Up for': 'En marche depuis',
  'History': 'Historique', 'Ports': 'Ports', 'Port': 'Port', 'Transport': 'Transport', 'State': 'État',
  'Objects on the air': "Objets à l'antenne", 'Name': 'Nom', 'Withdrawn at': 'Retiré à',
  'Messages waiting for an ack': "Messages en attente d'accusé", 'To': 'À', 'Number': 'Numéro',
  'Copies': 'Copies', 'Text': 'Texte', 'Counters': 'Compteurs', 'Callsign': 'Indicatif', 'Type': 'Type',
  'all': 'tous', 'position': 'position', 'object': 'objet', 'item': 'item', 'message': 'message',
  'query': 'requête', 'ack': 'accusé', 'rej': 'refus', 'reject': 'refus', 'status': 'état', 'weather': 'météo',
  'telemetry': 'télémesure', 'thirdparty': 'tiers', 'third party': 'tiers', 'other': 'autre',
  'Raw lines': 'Lignes brutes', 'Filter': 'Filtrer', 'Time': 'Heure', 'Dir': 'Sens', 'From': 'De',
  'Position': 'Position', 'Raw line': 'Ligne brute', 'Older': 'Plus anciens',
  'Click the map to place an info object there; with the keyboard, move the map with the arrow keys, zoom with + and -, and press Enter to place one at the cross.':
    "Cliquez sur la carte pour y placer un objet d'information ; au clavier, les flèches déplacent la carte, + et - zooment, et Entrée en place un à la croix.",
  'Please enter the name of the command you wish this object to respond to':
    'Veuillez saisir le nom de la commande à laquelle cet objet doit répondre',
  'Please enter the text which supports this command, upto 55 characters':
    "Veuillez saisir le texte de cette commande, jusqu'à 55 caractères",
  'OK': 'OK', 'Cancel': 'Annuler', 'Heard in': 'Entendues dans', 'the last hour': 'la dernière heure',
  'the last 24 hours': 'les dernières 24 heures', 'the last 7 days': 'les 7 derniers jours',
  'the last 30 days': 'les 30 derniers jours', 'Last heard': 'Entendue le', 'Packets': 'Paquets',
  'Distance': 'Distance', 'Bearing': 'Azimut', 'Asked and answered': 'Demandé et répondu',
  'Station': 'Station', 'Show': 'Afficher', 'Message to send': 'Message à envoyer', 'Send': 'Envoyer',
  'Search': 'Rechercher', 'No objects yet: click the map to place one, or add one below.':
    'Aucun objet pour le moment : cliquez sur la carte pour en placer un, ou ajoutez-en un ci-dessous.',
  'Latitude': 'Latitude', 'Longitude': 'Longitude', 'Add an object': 'Ajouter un objet', 'Add': 'Ajouter',
  'UI-View Overlay': 'Calque UI-View', 'Export': 'Exporter', 'Import': 'Importer',
  'UI-Guidepost Set-up': 'Réglages de UI-Guidepost', 'Station Callsign': 'Indicatif de la station',
  'Guidepost Callsign': 'Indicatif du Guidepost', 'Guidepost Text': 'Texte du Guidepost', 'Default Path': 'Chemin par défaut',
  'Enable BroadCast': 'Activer la diffusion', 'Ports, one a line, as for --port': 'Ports, un par ligne, comme pour --port',
  'stdio, loopback, kiss-tcp:HOST[:PORT] (8001), aprs-is:HOST[:PORT] (14580), kiss-serial:DEVICE[:BAUD] (9600); a KISS port may end in ,channel=N (0 to 15).':
    'stdio, loopback, kiss-tcp:HÔTE[:PORT] (8001), aprs-is:HÔTE[:PORT] (14580), kiss-serial:PÉRIPHÉRIQUE[:BAUD] (9600) ; un port KISS peut finir par ,channel=N (0 à 15).',
  'This run uses the ports given with --port; the list here is saved for the next start.':
    'Cette exécution utilise les ports donnés par --port ; la liste ci-dessus est enregistrée pour le prochain démarrage.',
  'Path': 'Chemin', 'APRS-IS passcode': 'Code APRS-IS', 'APRS-IS filter': 'Filtre APRS-IS',
  'Queries answered per hour, last 24 hours': 'Requêtes répondues par heure, dernières 24 heures',
  'Queries answered per day, last 30 days': 'Requêtes répondues par jour, 30 derniers jours',
  'Per command': 'Par commande', 'Command': 'Commande', '24 hours': '24 heures', '30 days': '30 jours',
  'Per station': 'Par station', 'Packets per port': 'Paquets par port', 'Heard, 24 hours': 'Entendus, 24 heures',
  'Sent, 24 hours': 'Envoyés, 24 heures', 'Heard, 30 days': 'Entendus, 30 jours', 'Sent, 30 days': 'Envoyés, 30 jours',
  'Stations heard, 24 hours': 'Stations entendues, 24 heures', 'Stations heard, 30 days': 'Stations entendues, 30 jours',
  "The station's map": 'La carte de la station',
  'Done': 'Fait', 'd': 'j', 'h': 'h', 'min': 'min', 'kept': 'tenu', 'off: %1': 'arrêté : %1', 'stays': 'reste',
  'Packets received': 'Paquets reçus', 'Packets sent': 'Paquets envoyés', 'Queries answered': 'Requêtes répondues',
  'Acks received': 'Accusés reçus', 'Acks sent': 'Accusés envoyés', 'Retries': 'Répétitions',
  'Messages given up': 'Messages abandonnés', 'Announcements': 'Annonces', 'Info objects stored': "Objets d'information enregistrés",
  'live': 'en direct', 'not live': 'pas en direct', 'Edit Name': 'Modifier le nom', 'Edit Text': 'Modifier le texte',
  'Delete': 'Supprimer', 'Delete %1?': 'Supprimer %1 ?', '%1 of %2 objects': '%1 objets sur %2',
  ' - the Objects editor window is open: changes wait until it closes':
    " – la fenêtre de l'éditeur d'objets est ouverte : les modifications attendent sa fermeture",
  'Messages to it': 'Messages', 'No history: %1': "Pas d'historique : %1", 'Nothing yet': 'Rien pour le moment',
  '%1 stations': '%1 stations', 'acked': 'acquitté', 'waiting for an ack': "en attente d'accusé",
  'given up': 'abandonné', 'rejected': 'refusé', '%1 copies': '%1 copies', 'answered: %1': 'répondu : %1',
  'nothing sent': 'rien envoyé', 'Symbol': 'Symbole', 'Status text': "Texte d'état", 'Web console': 'Console web',
  ', public pages': ', pages publiques', 'History kept': 'Historique conservé', '%1 days': '%1 jours',
  'world map': 'carte du monde', 'No password is set: set one with guidepostd --set-web-password as the user the program runs as (for the installed service, as root: runuser -u guidepost -- guidepostd --set-web-password), then restart it':
    "Aucun mot de passe n'est défini : définissez-en un avec guidepostd --set-web-password sous l'utilisateur du programme (pour le service installé, en root : runuser -u guidepost -- guidepostd --set-web-password), puis redémarrez-le",
  'Enter a name': 'Saisissez un nom', 'Not a latitude such as 5241.00N': "Ce n'est pas une latitude comme 5241.00N",
  'Not a longitude such as 00230.00W': "Ce n'est pas une longitude comme 00230.00W", 'Choose a station': 'Choisissez une station',
  'Click on the map image to place an object': "Cliquez sur l'image de la carte pour placer un objet",
  'The station has no map': "La station n'a pas de carte", 'Lat %1 Long %2': 'Lat %1 Long %2',
  'The station': 'La station', 'on port %1': 'sur le port %1', 'channel %1': 'canal %1',
  '%1 packets shown': '%1 paquets affichés', 'nothing older': 'rien de plus ancien',
  'No messages with %1 yet': 'Pas encore de messages avec %1', '%1 sent from this console': '%1 envoyés depuis cette console',
  'Sending...': 'Envoi…', 'Station heard': 'Station entendue',
  'not answered (the loop guard, or no such command)': 'sans réponse (garde anti-boucle ou commande inconnue)',
};

const books = { de, fr };

// The text in the page's language; %1, %2 ... replaced by the arguments.
export function t(text, ...args) {
  const book = books[lang];
  let out = (book && book[text]) || text;
  args.forEach((a, i) => { out = out.split('%' + (i + 1)).join(String(a)); });
  return out;
}

// The page's own texts (text nodes, labels for screen readers) translated
// in place; spaces around them kept.
export function translatePage(root) {
  if (lang === 'en') return;
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  const squeeze = (s) => s.replace(/\s+/g, ' ').trim();
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    const key = squeeze(n.nodeValue);
    const book = books[lang];
    if (key && book[key]) {
      const lead = n.nodeValue.match(/^\s*/)[0], tail = n.nodeValue.match(/\s*$/)[0];
      n.nodeValue = lead + book[key] + tail;
    }
  }
  for (const e of root.querySelectorAll('[aria-label]')) e.setAttribute('aria-label', t(e.getAttribute('aria-label')));
}

// The books' keys, for the test that every page text has its translations.
export const books_ = books;
