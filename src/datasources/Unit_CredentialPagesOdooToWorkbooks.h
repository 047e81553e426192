/*
 * Names a third group of credential forms in a list macro and expands it with QRV_CREDENTIAL_PAGE,
 * so the names are written down once for whatever is generated from them.
 */
#pragma once

#include "Unit_WizardStepDataSourceSettingsCredentialsFrame.h"

// The credential forms of the kinds from Odoo to Workbooks, by page name.
#define QRV_CREDENTIAL_PAGES_ODOO_TO_WORKBOOKS(Page)                                                                   \
    Page(Odoo) Page(OnOffice) Page(OnView) Page(OpenDental) Page(OutSmart) Page(Pipedrive) Page(PipelineDeals)         \
        Page(QuickBase) Page(RPMTelco) Page(SageCRM) Page(SandayLIVE) Page(Sap) Page(Scibu) Page(Sharpspring)          \
            Page(Shopify) Page(Simplicate) Page(SnelStart) Page(SugarCRMOnline) Page(SuiteCRMOnline) Page(SupportPal)  \
                Page(TasTms) Page(TimLIVE) Page(Topdesk) Page(Trengo) Page(Voze) Page(Vtiger) Page(Wealthbox)          \
                    Page(WebCRM) Page(WeClapp) Page(Workbooks)

QRV_CREDENTIAL_PAGES_ODOO_TO_WORKBOOKS(QRV_CREDENTIAL_PAGE)
