// The design builders in the order of the preview's design list.

#include "letterdocumentbuilder.h"
#include "moredesigns.h"

namespace notella
{

DesignBuilder designBuilder(int design)
{
    switch (design) {
    case 0:
        return buildDesign0;
    case 1:
        return buildDesign1;
    case 2:
        return buildDesign2;
    case 3:
        return buildDesign3;
    case 4:
        return buildDesign4;
    case 5:
        return buildDesign5;
    case 6:
        return buildDesign6;
    default:
        return nullptr;
    }
}

} // namespace notella
