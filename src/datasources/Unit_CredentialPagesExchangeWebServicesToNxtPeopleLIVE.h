/*
 * Names a second group of credential forms in a list macro that applies its argument to each name,
 * and expands it once with QRV_CREDENTIAL_PAGE. Including the header is enough to get the result
 * for the whole group.
 */
#pragma once

#include "Unit_WizardStepDataSourceSettingsCredentialsFrame.h"

// The credential forms of the kinds from ExchangeWebServices to NxtPeopleLIVE, by page name.
#define QRV_CREDENTIAL_PAGES_EXCHANGEWEBSERVICES_TO_NXTPEOPLELIVE(Page)                                                \
    Page(ExchangeWebServices) Page(FasterForwardElements) Page(FileVine) Page(FlexkidsLIVE) Page(ForthLIVE)            \
        Page(Freshdesk) Page(Freshsales) Page(FreshService) Page(Front) Page(Fuse5) Page(FysioManager)                 \
            Page(GarageSoftware) Page(GoogleMapsLIVE) Page(Gripp) Page(HaloPSA) Page(Highrise) Page(Incwo)             \
                Page(Infolinq) Page(Insightly) Page(ITGlue) Page(Karlia) Page(KidsVisionLIVE) Page(Kolibri)            \
                    Page(LeadSquared) Page(Legalsense) Page(Lightspeed) Page(Lime) Page(MyobAcumatica) Page(MyPhoner)  \
                        Page(Nanny4All) Page(NxtPeopleLIVE)

// The list is passed the name of another macro, not a value. A name added to the list takes part
// in this expansion without a further edit here.
QRV_CREDENTIAL_PAGES_EXCHANGEWEBSERVICES_TO_NXTPEOPLELIVE(QRV_CREDENTIAL_PAGE)
