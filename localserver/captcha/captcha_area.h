#pragma once

#include "localserver/captcha/captcha_ledger.h"
#include "localserver/core/endpoints.h"

namespace localserver {

class ServerContext;

// The stand-in of the captcha vendor's service: the verification page the app shows in its web
// view, the puzzle it asks for and the check of the answer, and the pass check that the
// phone-code request runs (provided as CaptchaPassVerifier).
//
//   GET  /captcha/v4/page?captcha_id=&lang=   the page (HTML)
//   POST /captcha/v4/challenge                {"captcha_id"} -> {"lot_number", "target"}
//   POST /captcha/v4/verify                   {"captcha_id", "lot_number", "position"}
//                                             -> {"lot_number", "captcha_output", "pass_token",
//                                                 "gen_time"}
//   GET  /captcha/v4/done                     where the page goes when it is done; the outcome
//                                             travels in the fragment and never reaches here
class CaptchaArea : public Endpoints {
public:
    explicit CaptchaArea(ServerContext& context);

    QString area() const override { return QStringLiteral("captcha"); }
    void registerRoutes(ApiRouter& router) override;
    void resetState() override;

    CaptchaLedger& ledger() { return m_ledger; }

private:
    CaptchaLedger m_ledger;
};

} // namespace localserver
