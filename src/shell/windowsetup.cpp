#include "shell/windowsetup.h"

#include "shell/form1.h"
#include "shell/runtime.h"

namespace guidepost {

void setUpWindows(Form1 &form, Runtime &runtime)
{
    Q_UNUSED(form);
    Q_UNUSED(runtime);
}

} // namespace guidepost
