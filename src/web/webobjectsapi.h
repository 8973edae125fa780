#pragma once
// The web console's Objects page: the info objects in the store, their
// edits (add, rename, new text, delete) and the overlay file imported and
// exported; the edits themselves are WebObjects'.

class QHttpServer;

namespace guidepost {

class GuidepostCore;
class WebGuard;
class WebObjects;

// GET /api/objects, GET /api/objects/export and POST /api/objects/add,
// rename, text, delete and import
void addObjectsRoutes(QHttpServer &server, const WebGuard &guard, GuidepostCore &core,
                      WebObjects &objects);

} // namespace guidepost
