// Saves the object file or rewrites the settings file in a loop, cycling
// through the complete cases of savecases.h, until it is killed.
//   gp_save_loop objects|settings FOLDER
// Prints "saving" once the first save is done.

#include "savecases.h"

#include <cstdio>
#include <cstring>
#include <memory>

using namespace guidepost;

int main(int argc, char **argv)
{
    if (argc != 3
        || (std::strcmp(argv[1], "objects") != 0 && std::strcmp(argv[1], "settings") != 0)) {
        std::fprintf(stderr, "usage: gp_save_loop objects|settings FOLDER\n");
        return 2;
    }
    const bool objects = std::strcmp(argv[1], "objects") == 0;
    const QString dir = QString::fromLocal8Bit(argv[2]);
    // Made beforehand, so that the loop spends its time saving.
    std::unique_ptr<ObjectStore> stores[test::saveCaseCount];
    for (int k = 0; k < test::saveCaseCount; ++k) {
        stores[k] = std::make_unique<ObjectStore>();
        test::fillStore(*stores[k], k);
    }
    for (long round = 0;; ++round) {
        const int which = int(round % test::saveCaseCount);
        QString error;
        if (objects) {
            stores[which]->saveObjects(dir, &error);
        } else {
            error = changeConfig(dir, QStringLiteral("INFO_OBJECT_TEXT="),
                                 test::settingsValue(which), false)
                        .error;
        }
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        if (round == 0) {
            std::printf("saving\n");
            std::fflush(stdout);
        }
    }
}
