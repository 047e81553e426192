/*
 * Implements what wizard pages have in common: their look, their questions to the wizard and the
 * intake of asynchronous answers. A page calls a Fire method, which runs the assigned event
 * through Ask or Tell, or uses a fallback. For an asynchronous request the page takes a new
 * identifier, records it as outstanding and fires the request; the answer comes back through a
 * Deliver method, which checks the identifier before it calls the page's virtual handler. The
 * Forward methods hand the same questions on to dialogs that a page opens.
 */
#include "Unit_WizardStepFrame.h"

#include "Unit_KeyPressPanel.h"

#include <QLabel>

#include <algorithm>

// ---- Request identifiers -----------------------------------------------------------------------------------

TRequestIdentifierSource::TRequestIdentifierSource(std::function<quint32()> aTickCount)
    : mTickCount(std::move(aTickCount)) {}

// The identifier only rises. After 1000, a second call in the same tick gives 1001; after
// 4294967295, a count that wrapped to 5 gives 4294967296, which fits because the sum is kept in 64
// bits. The first call takes the tick as it is.
QString TRequestIdentifierSource::NewRequestIdentifier() {
    const quint64 tick = mTickCount();
    mLast = mLast ? std::max(tick, *mLast + 1) : tick;
    return QString::number(*mLast);
}

// The source is created on the first call and then shared, so identifiers differ between pages as
// well as within one.
std::shared_ptr<TRequestIdentifierSource> SystemRequestIdentifierSource() {
    static const auto source = std::make_shared<TRequestIdentifierSource>(SystemTickCount);
    return source;
}

// ---- Creation ----------------------------------------------------------------------------------------------

TWizardStepFrame::TWizardStepFrame(QWidget* aOwner)
    : QFrame(aOwner), mLabelHeader(new QLabel(this)), mRequestIdentifierSource(SystemRequestIdentifierSource()) {
    resize(758, 498);
    setFont(QFont(QStringLiteral("Segoe UI")));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
    setAutoFillBackground(true);

    mLabelHeader->setObjectName(QStringLiteral("Label_Header"));
    // A caption with characters such as < is shown as written and not read as markup.
    mLabelHeader->setTextFormat(Qt::PlainText);
    mLabelHeader->setFont(PixelFont(QStringLiteral("Segoe UI"), 16));
    QPalette navy = mLabelHeader->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 0x80));
    mLabelHeader->setPalette(navy);
    mLabelHeader->move(12, 16);
    mLabelHeader->setText(QStringLiteral("Page"));
    mLabelHeader->adjustSize();
}

// ---- Answers -----------------------------------------------------------------------------------------------

bool TWizardStepFrame::Deliver(const QString& aRequestId, const std::function<void()>& aAnswer) {
    // If a page asked with 100 and then with 101, a late answer to 100 is refused here and the
    // page never sees it.
    if (aRequestId.isEmpty() || aRequestId != mAsyncRequestIdentifier)
        return false;
    // The identifier is cleared only after the handler, so AsyncRequestIdentifier still names the
    // request being answered while it runs.
    aAnswer();
    // A request the page started while it handled the answer stays outstanding.
    if (mAsyncRequestIdentifier == aRequestId)
        mAsyncRequestIdentifier.clear();
    return true;
}

bool TWizardStepFrame::DeliverDatasourceRequestDataResponse(const QString& aRequestId, const QString& aFailReason,
                                                            const TJsonValue* aDataResult) {
    // The lambda runs inside Deliver, and only for an accepted answer, so the captured references
    // are still valid.
    return Deliver(aRequestId, [&] { DatasourceRequestDataResponse(aFailReason, aDataResult); });
}

bool TWizardStepFrame::DeliverDatasourceRequestInfoResponse(const QString& aRequestId, const QString& aFailReason,
                                                            const TJsonValue* aInfoResult) {
    // Data and info answers are checked against the same identifier, so recording a new request of
    // either kind displaces one that is still waiting.
    return Deliver(aRequestId, [&] { DatasourceRequestInfoResponse(aFailReason, aInfoResult); });
}

// ---- Virtual operations ------------------------------------------------------------------------------------

void TWizardStepFrame::SetHeaderCaption(const QString& aCaption) {
    mLabelHeader->setText(aCaption);
    // The label is in no layout, so it has to be resized by hand; GetHeaderWidth then gives the
    // width of the new caption.
    mLabelHeader->adjustSize();
}

// A page that sends such requests overrides this. Ignored here, an answer still counts as taken
// and ends the request.
void TWizardStepFrame::DatasourceRequestDataResponse(const QString& aFailReason, const TJsonValue* aDataResult) {
    Q_UNUSED(aFailReason)
    Q_UNUSED(aDataResult)
}

void TWizardStepFrame::DatasourceRequestInfoResponse(const QString& aFailReason, const TJsonValue* aInfoResult) {
    Q_UNUSED(aFailReason)
    Q_UNUSED(aInfoResult)
}

// Captions are set here and not in the constructor, because the translator is assigned only after
// construction. An override that does not call this has to set the font and the captions itself.
void TWizardStepFrame::Initialize() {
    setFont(QFont(QStringLiteral("Segoe UI"), 9));
    ApplyStaticLanguage();
}

void TWizardStepFrame::resizeEvent(QResizeEvent* aEvent) {
    QFrame::resizeEvent(aEvent);
    // The new size is already in force, so an override of AdjustLayout can read width() and
    // height().
    AdjustLayout();
}

// ---- Firers ------------------------------------------------------------------------------------------------

namespace {

// The event's answer, or aFallback when the event is not assigned.
template <class TEvent, class TResult, class... TArguments>
TResult Ask(const TEvent& aEvent, TResult aFallback, QObject* aSender, const TArguments&... aArguments) {
    // The type of aFallback decides the result type, so callers pass a value of exactly the type
    // they return.
    return aEvent ? aEvent(aSender, aArguments...) : aFallback;
}

// For events without an answer; unassigned, nothing happens. The handler runs before the call
// returns, so it may already have changed the page by then.
template <class TEvent, class... TArguments>
void Tell(const TEvent& aEvent, QObject* aSender, const TArguments&... aArguments) {
    if (aEvent)
        aEvent(aSender, aArguments...);
}

} // namespace

void TWizardStepFrame::FireCommandNextEvent(bool aFlag) {
    Tell(mCommandNextEvent, this, aFlag);
}

// Firing does not record aRequestIdentifier. The page sets it as outstanding beforehand, or an
// answer that arrives during this call is refused by Deliver.
void TWizardStepFrame::FireDatasourceRequestDataEvent(
    const QString& aDatasourceIdentifier, const QString& aRequestIdentifier,
    const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings, int aCount) {
    Tell(mDatasourceRequestDataEvent, this, aDatasourceIdentifier, aRequestIdentifier, aSettings, aCount);
}

void TWizardStepFrame::FireDatasourceRequestInfoEvent(
    const QString& aDatasourceIdentifier, const QString& aRequestIdentifier,
    const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings, const QString& aInfo) {
    Tell(mDatasourceRequestInfoEvent, this, aDatasourceIdentifier, aRequestIdentifier, aSettings, aInfo);
}

int TWizardStepFrame::FireGetApplicationDatasourceCountEvent() {
    // With 0 as the fallback, a page that loops over the count asks for no entries at all.
    return Ask(mGetApplicationDatasourceCountEvent, 0, this);
}

QString TWizardStepFrame::FireGetApplicationDatasourceDescriptionEvent(const QString& aDatasourceId) {
    return Ask(mGetApplicationDatasourceDescriptionEvent, QString(), this, aDatasourceId);
}

QString TWizardStepFrame::FireGetApplicationDatasourceIdEvent(int aIndex) {
    return Ask(mGetApplicationDatasourceIdEvent, QString(), this, aIndex);
}

QString TWizardStepFrame::FireGetApplicationDatasourceHelpPdfEvent() {
    return Ask(mGetApplicationDatasourceHelpPdfEvent, QString(), this);
}

quint16 TWizardStepFrame::FireGetCurrentLanguageIdEvent() {
    // The cast makes the result a quint16; a plain 9 would make Ask return an int.
    return Ask(mGetCurrentLanguageIdEvent, quint16(9), this);
}

bool TWizardStepFrame::FireGetDatasourceTypeBaseMethodEvent(const QString& aIdentifier) {
    return Ask(mGetDatasourceTypeBaseMethodEvent, false, this, aIdentifier);
}

bool TWizardStepFrame::FireGetDatasourceTypeCloudMethodEvent(const QString& aIdentifier) {
    return Ask(mGetDatasourceTypeCloudMethodEvent, false, this, aIdentifier);
}

int TWizardStepFrame::FireGetDatasourceTypeCountEvent() {
    return Ask(mGetDatasourceTypeCountEvent, 0, this);
}

bool TWizardStepFrame::FireGetDatasourceTypeHiddenMethodEvent(const QString& aIdentifier) {
    return Ask(mGetDatasourceTypeHiddenMethodEvent, false, this, aIdentifier);
}

QString TWizardStepFrame::FireGetDatasourceTypeIdentifierEvent(int aIndex) {
    return Ask(mGetDatasourceTypeIdentifierEvent, QString(), this, aIndex);
}

QString TWizardStepFrame::FireGetDatasourceTypeHeaderEvent(const QString& aIdentifier) {
    return Ask(mGetDatasourceTypeHeaderEvent, QString(), this, aIdentifier);
}

QString TWizardStepFrame::FireGetDatasourceTypeSubheaderEvent(const QString& aIdentifier) {
    return Ask(mGetDatasourceTypeSubheaderEvent, QString(), this, aIdentifier);
}

int TWizardStepFrame::FireGetScriptCountEvent() {
    return Ask(mGetScriptCountEvent, 0, this);
}

QString TWizardStepFrame::FireGetScriptFilenameEvent(int aIndex) {
    return Ask(mGetScriptFilenameEvent, QString(), this, aIndex);
}

TScriptAvailabilityRecord TWizardStepFrame::FireGetScriptAvailabilityRecordEvent(const QString& aFilename) {
    TScriptAvailabilityRecord empty;
    // The fallback is initialised by hand so that an unassigned event gives a defined record.
    InitScriptAvailabilityRecord(empty);
    return Ask(mGetScriptAvailabilityRecordEvent, empty, this, aFilename);
}

void TWizardStepFrame::FireLogEvent(const QString& aText) {
    Tell(mLogEvent, this, aText);
}

void TWizardStepFrame::FireShowWizardFormEvent(bool aFlag) {
    Tell(mShowWizardFormEvent, this, aFlag);
}

void TWizardStepFrame::FireStateChangedEvent() {
    Tell(mStateChangedEvent, this);
}

bool TWizardStepFrame::FireTestScriptEvent(
    const TQuorvane2014CommunicationReplicatorScriptRecord& aScript,
    const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aFields) {
    // The copy is made before Ask looks at the event, so it is also made when nothing is assigned.
    // The fields are passed on without such a copy.
    return Ask(mTestScriptEvent, false, this, CopyScriptRecord(aScript), aFields);
}

QString TWizardStepFrame::FireTranslateEvent(const QString& aText) {
    return TranslateText(mTranslateEvent, this, aText);
}

// ---- Forwarders --------------------------------------------------------------------------------------------

TGetIntegerEvent TWizardStepFrame::ForwardGetScriptCount() {
    // The lambda looks up the page's event when it is called, so an event assigned later still
    // counts, and the wizard sees the page as sender instead of the dialog. It holds a bare
    // pointer to the page, so the dialog must not use it after the page is gone. The other
    // forwarders work alike.
    return [this](QObject*) { return FireGetScriptCountEvent(); };
}

TIntegerToStringEvent TWizardStepFrame::ForwardGetScriptFilename() {
    return [this](QObject*, int aIndex) { return FireGetScriptFilenameEvent(aIndex); };
}

TGetScriptAvailabilityRecordEvent TWizardStepFrame::ForwardGetScriptAvailabilityRecord() {
    return [this](QObject*, const QString& aFilename) { return FireGetScriptAvailabilityRecordEvent(aFilename); };
}

TGetCurrentLanguageIdEvent TWizardStepFrame::ForwardGetCurrentLanguageId() {
    return [this](QObject*) { return FireGetCurrentLanguageIdEvent(); };
}

TTestScriptEvent TWizardStepFrame::ForwardTestScript() {
    return [this](QObject*, const TQuorvane2014CommunicationReplicatorScriptRecord& aScript,
                  const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aFields) {
        return FireTestScriptEvent(aScript, aFields);
    };
}

TStringToStringEvent TWizardStepFrame::ForwardTranslate() {
    return [this](QObject*, const QString& aText) { return FireTranslateEvent(aText); };
}

// ---- Other operations --------------------------------------------------------------------------------------

QString TWizardStepFrame::NewRequestIdentifier() {
    // The source must not be null. The new identifier is only returned; making it the outstanding
    // one is up to the page.
    return mRequestIdentifierSource->NewRequestIdentifier();
}

int TWizardStepFrame::GetHeaderWidth() const {
    return mLabelHeader->width();
}

TKeyPressPanel* TWizardStepFrame::CreateLinkPanel(QWidget* aParent, const QString& aCaption, quint32 aBackColor,
                                                  quint32 aFontColor, const QPoint& aPosition, int aTag,
                                                  TNotifyEvent aOnClick) {
    // The leading :: selects the free function; without it the name would find this method again
    // and recurse without end.
    return ::CreateLinkPanel(aParent, aCaption, aBackColor, aFontColor, aPosition, aTag, std::move(aOnClick));
}
