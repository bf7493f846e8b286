#include "app/ProgramResources.h"

#include <QImage>

#include "app/Dialog.h"
#include "app/Template.h"
#include "app/Translation.h"
#include "resources/Art.h"
#include "resources/ResourceIds.h"

// Resources compiled into a static library must be registered by hand.
static void registerVestrelResources() {
    Q_INIT_RESOURCE(vestrel);
}

namespace vestrel {

// The templates' OK and Cancel buttons send what the layer's Enter and
// Escape send.
static_assert(res::kOk == kIdOk && res::kCancel == kIdCancel);

void useProgramResources() {
    registerVestrelResources();
    setTemplateFile(":/vestrel/templates.json");
    registerIcon(res::kAppIcon, &drawAppIcon);
    registerBitmap(res::kTreeBitmap, &drawTreeStrip);
    registerTranslations(":/i18n/vestrel_");
}

}  // namespace vestrel
