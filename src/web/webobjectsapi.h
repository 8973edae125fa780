#pragma once
// The web console's Objects page: the info objects in the store, their
// edits (add, rename, new text, delete) and the overlay file imported and
// exported; the edits themselves are WebObjects'.

namespace guidepost {

class GuidepostCore;
class WebRoutes;
class WebObjects;

// GET /api/objects, GET /api/objects/export and POST /api/objects/add,
// rename, text, delete and import
void addObjectsRoutes(WebRoutes &routes, GuidepostCore &core, WebObjects &objects);

} // namespace guidepost
