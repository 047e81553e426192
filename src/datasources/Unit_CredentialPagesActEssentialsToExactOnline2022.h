/*
 * Keeps the names of a group of credential forms in one macro that applies its argument Page to
 * each name, and expands that list once with QRV_CREDENTIAL_PAGE.
 */
#pragma once

#include "Unit_WizardStepDataSourceSettingsCredentialsFrame.h"

// The credential forms of the kinds from ActEssentials to ExactOnline2022, by page name.
#define QRV_CREDENTIAL_PAGES_ACTESSENTIALS_TO_EXACTONLINE2022(Page)                                                    \
    Page(ActEssentials) Page(Act) Page(ActiveCampaign) Page(AdminConsult) Page(AfasOnline) Page(AfasProfit)            \
        Page(Apex27) Page(ArchieLIVE) Page(AssistPlanner) Page(AtlasCRM) Page(AuditCaseLIVE) Page(Autoflex)            \
            Page(Autotask) Page(Bitrix24) Page(BlokkieLIVE) Page(Bloxs) Page(BoersWebCrm) Page(Carerix) Page(Chatwoot) \
                Page(CobraLIVE) Page(ComelitLIVE) Page(ConnectWise) Page(Dolibarr) Page(DPlan)                         \
                    Page(DynamicsEmpireLIVE) Page(DynamicsNavision) Page(Efficy)

// Expands to QRV_CREDENTIAL_PAGE(ActEssentials) QRV_CREDENTIAL_PAGE(Act) and so on, with nothing
// between them, so the macro has to bring its own semicolon.
QRV_CREDENTIAL_PAGES_ACTESSENTIALS_TO_EXACTONLINE2022(QRV_CREDENTIAL_PAGE)
