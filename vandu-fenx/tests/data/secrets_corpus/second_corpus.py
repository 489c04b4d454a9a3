#!/usr/bin/env python3
"""Writes a second labelled secret corpus, made apart from make_corpus.py so
that rules fitted to one corpus show up as misses on the other: token
formats of further providers (prefix, alphabet, length and, where the
provider publishes one, the checksum), the files and command lines that
hold credentials, passwords in prose in many languages, keys and tokens as
document extraction yields them, and look-alikes. Values are generated,
never real credentials.

    second_corpus.py OUT_DIR [SEED]

writes OUT_DIR/secrets.tsv and OUT_DIR/lookalikes.tsv in make_corpus.py's
form: "provider-or-class<TAB>syntax<TAB>text", each credential written
[[public|private]] (the published prefix a mask may show, then the part
that must never be readable); \\n, \\r, \\t and \\\\ escape a field.
"""
import base64
import binascii
import random
import string
import sys
import urllib.parse

from corpus_tsv import mark, write_rows

R = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 71021)

UP = string.ascii_uppercase
LO = string.ascii_lowercase
DG = string.digits
AN = UP + LO + DG
HX = "0123456789abcdef"
HXU = HX.upper()
B64 = AN + "+/"
URL = AN + "-_"
B32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567"
BECH = "QPZRY9X8GF2TVDW0S3JN54KHCE6MUA7L"
# A generated value holding one of these reads as a sample, not a secret.
SAMPLE = ("example", "test", "dummy", "your", "xxxx", "sample", "change", "replace", "redact", "fake",
          "token", "secret", "pass", "key", "demo")


def draw(alphabet, n):
    while True:
        s = "".join(R.choice(alphabet) for _ in range(n))
        if any(w in s.lower() for w in SAMPLE):
            continue
        letters = set(alphabet) & set(string.ascii_letters)
        if n >= 8 and letters and set(alphabet) & set(DG):
            if not (any(c.isdigit() for c in s) and any(c.isalpha() for c in s)):
                continue
        return s


def base62(n, width):
    out = ""
    while n:
        n, r = divmod(n, 62)
        out = (DG + UP + LO)[r] + out
    return out.rjust(width, "0")


def crc_suffixed(prefix, n):
    """A body of n random base62 characters whose last six are the CRC32 of the
    rest (GitHub's and npm's token checksum)."""
    body = draw(AN, n - 6)
    return prefix + body + base62(binascii.crc32(body.encode()) & 0xFFFFFFFF, 6)


def b64_of(raw):
    return base64.b64encode(raw).decode()


def rand_bytes(n):
    return bytes(R.randrange(256) for _ in range(n))


def word():
    return R.choice(["Blue", "Ocean", "Tiger", "Maple", "Rocket", "Sunny", "Falcon", "Winter", "Coffee",
                     "Garnet", "Harbor", "Lemon", "Nimbus", "Orbit", "Pepper", "Quartz", "Raven", "Silver"])


def password():
    """Passwords as people choose them, and as generators make them."""
    shape = R.randrange(5)
    if shape == 0:
        return word() + word() + str(R.randrange(10, 99)) + R.choice("!#$%&*?")
    if shape == 1:
        return draw(AN + "!#%&*+-=?@^_", R.randrange(12, 20))
    if shape == 2:
        return word().lower() + R.choice("-_.") + word().lower() + R.choice("-_.") + str(R.randrange(100, 9999))
    if shape == 3:
        return draw(AN, R.randrange(14, 24))
    return word() + R.choice("@#") + str(R.randrange(1000, 99999)) + word().lower()


SECRETS = []
LOOKALIKES = []


def secret(kind, syntax, text):
    SECRETS.append((kind, syntax, text))


def lookalike(kind, syntax, text):
    LOOKALIKES.append((kind, syntax, text))


# ---------------------------------------------------------------- providers
# provider -> (published prefix, generator of the rest, name of the variable
# people keep it in). Several rows per provider where it publishes several.
def p(prefix, rest, var):
    return (prefix, rest, var)


PROVIDERS = {
    "gitlab-pat": p("glpat-", lambda: draw(URL, 20), "GITLAB_TOKEN"),
    "gitlab-pat-routable": p("glpat-", lambda: draw(URL, 27) + "." + "01." + draw(LO + DG, 9), "GL_TOKEN"),
    "gitlab-deploy": p("gldt-", lambda: draw(URL, 20), "CI_DEPLOY_PASSWORD"),
    "gitlab-runner": p("glrt-", lambda: draw(URL, 20), "RUNNER_TOKEN"),
    "gitlab-trigger": p("glptt-", lambda: draw(HX, 40), "TRIGGER_TOKEN"),
    "gitlab-ci-build": p("glcbt-", lambda: draw(HX, 2) + "_" + draw(URL, 20), "CI_JOB_TOKEN"),
    "gitlab-oauth-secret": p("gloas-", lambda: draw(HX, 64), "GITLAB_OAUTH_SECRET"),
    "gitlab-feed": p("glft-", lambda: draw(URL, 20), "FEED_TOKEN"),
    "gitlab-agent": p("glagent-", lambda: draw(URL, 50), "AGENT_TOKEN"),
    "gitlab-registration": p("GR1348941", lambda: draw(URL, 20), "REGISTRATION_TOKEN"),
    "gitlab-incoming-mail": p("glimt-", lambda: draw(AN, 25), "INCOMING_MAIL_TOKEN"),
    "github-classic": p("ghp_", lambda: crc_suffixed("", 36), "GITHUB_TOKEN"),
    "github-oauth": p("gho_", lambda: crc_suffixed("", 36), "GH_OAUTH"),
    "github-app-install": p("ghs_", lambda: crc_suffixed("", 36), "GH_INSTALL_TOKEN"),
    "github-refresh": p("ghr_", lambda: crc_suffixed("", 76), "GH_REFRESH"),
    "github-fine": p("github_pat_", lambda: draw(AN, 22) + "_" + draw(AN, 59), "GH_PAT"),
    "npm": p("npm_", lambda: crc_suffixed("", 36), "NPM_TOKEN"),
    "pypi": p("pypi-AgEIcHlwaS5vcmc", lambda: "CJ" + draw(URL, 150), "PYPI_TOKEN"),
    "testpypi": p("pypi-AgENdGVzdC5weXBpLm9yZw", lambda: "IC" + draw(URL, 130), "TEST_PYPI_TOKEN"),
    "dockerhub": p("dckr_pat_", lambda: draw(URL, 27), "DOCKERHUB_TOKEN"),
    "dockerhub-org": p("dckr_oat_", lambda: draw(URL, 32), "DOCKER_ORG_TOKEN"),
    "shopify-admin": p("shpat_", lambda: draw(HX, 32), "SHOPIFY_ACCESS_TOKEN"),
    "shopify-custom": p("shpca_", lambda: draw(HX, 32), "SHOPIFY_CUSTOM_APP"),
    "shopify-private": p("shppa_", lambda: draw(HX, 32), "SHOPIFY_PRIVATE_APP_PASSWORD"),
    "shopify-shared": p("shpss_", lambda: draw(HX, 32), "SHOPIFY_SHARED_SECRET"),
    "square-access": p("EAAA", lambda: draw(URL, 60), "SQUARE_ACCESS_TOKEN"),
    "square-oauth": p("sq0csp-", lambda: draw(URL, 43), "SQUARE_APP_SECRET"),
    "twilio-api-key": p("SK", lambda: draw(HX, 32), "TWILIO_API_KEY"),
    "sendgrid": p("SG.", lambda: draw(URL, 22) + "." + draw(URL, 43), "SENDGRID_API_KEY"),
    "mailgun-old": p("key-", lambda: draw(HX, 32), "MAILGUN_API_KEY"),
    "mailchimp": p("", lambda: draw(HX, 32) + "-us" + str(R.randrange(1, 21)), "MAILCHIMP_API_KEY"),
    "postman": p("PMAK-", lambda: draw(HX, 24) + "-" + draw(HX, 34), "POSTMAN_API_KEY"),
    "atlassian": p("ATATT3xFfGF0", lambda: draw(URL, 170) + "=" + draw(HXU, 8), "JIRA_API_TOKEN"),
    "bitbucket-app": p("ATBB", lambda: draw(AN, 28) + draw(HXU, 8), "BITBUCKET_APP_PASSWORD"),
    "linear": p("lin_api_", lambda: draw(AN, 40), "LINEAR_API_KEY"),
    "notion-old": p("secret_", lambda: draw(AN, 43), "NOTION_TOKEN"),
    "notion": p("ntn_", lambda: draw(DG, 11) + draw(AN, 35), "NOTION_API_KEY"),
    "airtable-pat": p("pat", lambda: draw(AN, 14) + "." + draw(HX, 64), "AIRTABLE_TOKEN"),
    "figma": p("figd_", lambda: draw(URL, 40), "FIGMA_TOKEN"),
    "databricks": p("dapi", lambda: draw(HX, 32), "DATABRICKS_TOKEN"),
    "doppler-personal": p("dp.pt.", lambda: draw(AN, 43), "DOPPLER_TOKEN"),
    "doppler-service": p("dp.st.", lambda: "prd." + draw(AN, 40), "DOPPLER_SERVICE_TOKEN"),
    "pulumi": p("pul-", lambda: draw(HX, 40), "PULUMI_ACCESS_TOKEN"),
    "grafana-sa": p("glsa_", lambda: draw(AN, 32) + "_" + draw(HX, 8), "GRAFANA_TOKEN"),
    "grafana-cloud": p("glc_", lambda: "eyJvIjoi" + draw(URL, 100), "GRAFANA_CLOUD_TOKEN"),
    "newrelic-user": p("NRAK-", lambda: draw(UP + DG, 27), "NEW_RELIC_API_KEY"),
    "newrelic-insert": p("NRII-", lambda: draw(URL, 32), "NEW_RELIC_INSERT_KEY"),
    "newrelic-license": p("", lambda: draw(HX, 36) + "NRAL", "NEW_RELIC_LICENSE_KEY"),
    "sentry-org": p("sntrys_", lambda: "eyJpYXQiOjE3" + draw(URL, 80) + "_" + draw(URL, 43), "SENTRY_AUTH_TOKEN"),
    "sentry-user": p("sntryu_", lambda: draw(HX, 64), "SENTRY_TOKEN"),
    "dynatrace": p("dt0c01.", lambda: draw(UP + DG, 24) + "." + draw(UP + DG, 64), "DT_API_TOKEN"),
    "supabase-pat": p("sbp_", lambda: draw(HX, 40), "SUPABASE_ACCESS_TOKEN"),
    "supabase-secret": p("sb_secret_", lambda: draw(URL, 31), "SUPABASE_SECRET_KEY"),
    "planetscale-token": p("pscale_tkn_", lambda: draw(URL, 43), "PLANETSCALE_TOKEN"),
    "planetscale-password": p("pscale_pw_", lambda: draw(URL, 43), "DATABASE_PASSWORD"),
    "age": p("AGE-SECRET-KEY-1", lambda: draw(BECH, 58), "AGE_KEY"),
    "stripe-restricted": p("rk_live_", lambda: draw(AN, 99), "STRIPE_RESTRICTED_KEY"),
    "stripe-webhook": p("whsec_", lambda: draw(AN, 32), "STRIPE_WEBHOOK_SECRET"),
    "cloudflare-origin-ca": p("v1.0-", lambda: draw(HX, 24) + "-" + draw(HX, 146), "CF_ORIGIN_CA_KEY"),
    "heroku-new": p("HRKU-", lambda: "AA" + draw(URL, 58), "HEROKU_API_KEY"),
    "netlify": p("nfp_", lambda: draw(AN, 36), "NETLIFY_AUTH_TOKEN"),
    "okta": p("", lambda: "00" + draw(URL, 40), "OKTA_API_TOKEN"),
    "dropbox-short": p("sl.", lambda: draw(URL, 136), "DROPBOX_TOKEN"),
    "dropbox-long": p("", lambda: draw(AN, 11) + "AAAAAAAAAA" + draw(URL, 43), "DROPBOX_ACCESS_TOKEN"),
    "asana": p("", lambda: "1/" + draw(DG, 16) + ":" + draw(HX, 32), "ASANA_PAT"),
    "asana-v2": p("", lambda: "2/" + draw(DG, 16) + "/" + draw(DG, 16) + ":" + draw(HX, 32), "ASANA_ACCESS_TOKEN"),
    "contentful": p("CFPAT-", lambda: draw(URL, 43), "CONTENTFUL_MANAGEMENT_TOKEN"),
    "mapbox-secret": p("sk.eyJ1Ijoi", lambda: draw(URL, 60) + "." + draw(URL, 22), "MAPBOX_SECRET_TOKEN"),
    "anthropic": p("sk-ant-api03-", lambda: draw(URL, 93) + "AA", "ANTHROPIC_API_KEY"),
    "anthropic-admin": p("sk-ant-admin01-", lambda: draw(URL, 93) + "AA", "ANTHROPIC_ADMIN_KEY"),
    "openai-project": p("sk-proj-", lambda: draw(URL, 74) + "T3BlbkFJ" + draw(URL, 74), "OPENAI_API_KEY"),
    "openai-svcacct": p("sk-svcacct-", lambda: draw(URL, 74) + "T3BlbkFJ" + draw(URL, 74), "OPENAI_KEY"),
    "openai-admin": p("sk-admin-", lambda: draw(URL, 74) + "T3BlbkFJ" + draw(URL, 74), "OPENAI_ADMIN_KEY"),
    "groq": p("gsk_", lambda: draw(AN, 52), "GROQ_API_KEY"),
    "replicate": p("r8_", lambda: draw(AN, 37), "REPLICATE_API_TOKEN"),
    "perplexity": p("pplx-", lambda: draw(AN, 48), "PERPLEXITY_API_KEY"),
    "xai": p("xai-", lambda: draw(AN, 80), "XAI_API_KEY"),
    "huggingface": p("hf_", lambda: draw(AN, 34), "HF_TOKEN"),
    "elevenlabs": p("sk_", lambda: draw(HX, 48), "ELEVENLABS_API_KEY"),
    "cerebras": p("csk-", lambda: draw(LO + DG, 48), "CEREBRAS_API_KEY"),
    "langsmith": p("lsv2_pt_", lambda: draw(HX, 32) + "_" + draw(HX, 10), "LANGSMITH_API_KEY"),
    "pinecone": p("pcsk_", lambda: draw(AN, 6) + "_" + draw(AN, 63), "PINECONE_API_KEY"),
    "digitalocean": p("dop_v1_", lambda: draw(HX, 64), "DIGITALOCEAN_TOKEN"),
    "digitalocean-oauth": p("doo_v1_", lambda: draw(HX, 64), "DO_OAUTH_TOKEN"),
    "vault-service": p("hvs.", lambda: draw(URL, 24), "VAULT_TOKEN"),
    "vault-batch": p("hvb.", lambda: draw(URL, 138), "VAULT_BATCH_TOKEN"),
    "terraform-cloud": p("", lambda: draw(AN, 14) + ".atlasv1." + draw(AN, 67), "TFE_TOKEN"),
    "alibaba": p("LTAI", lambda: draw(AN, 20), "ALIBABA_ACCESS_KEY_ID"),
    "tencent": p("AKID", lambda: draw(AN, 32), "TENCENTCLOUD_SECRET_ID"),
    "shippo": p("shippo_live_", lambda: draw(HX, 40), "SHIPPO_API_KEY"),
    "easypost": p("EZAK", lambda: draw(AN, 54), "EASYPOST_API_KEY"),
    "flutterwave": p("FLWSECK-", lambda: draw(HX, 32) + "-X", "FLW_SECRET_KEY"),
    "razorpay": p("rzp_live_", lambda: draw(AN, 14), "RAZORPAY_KEY_ID"),
    "braintree": p("access_token$production$", lambda: draw(LO + DG, 16) + "$" + draw(HX, 32), "BRAINTREE_TOKEN"),
    "buildkite": p("bkua_", lambda: draw(HX, 40), "BUILDKITE_API_TOKEN"),
    "prefect": p("pnu_", lambda: draw(AN, 36), "PREFECT_API_KEY"),
    "render": p("rnd_", lambda: draw(AN, 32), "RENDER_API_KEY"),
    "sourcegraph": p("sgp_", lambda: draw(HX, 16) + "_" + draw(HX, 40), "SRC_ACCESS_TOKEN"),
    "readme": p("rdme_", lambda: draw(HX, 70), "README_API_KEY"),
    "rubygems": p("rubygems_", lambda: draw(HX, 48), "GEM_HOST_API_KEY"),
    "clojars": p("CLOJARS_", lambda: draw(HX, 60), "CLOJARS_DEPLOY_TOKEN"),
    "nuget": p("oy2", lambda: draw(LO + DG, 43), "NUGET_API_KEY"),
    "crates": p("cio", lambda: draw(AN, 32), "CARGO_REGISTRY_TOKEN"),
    "jfrog": p("AKCp", lambda: draw(AN, 69), "ARTIFACTORY_API_KEY"),
    "hubspot": p("pat-na1-", lambda: "-".join(draw(HX, k) for k in (8, 4, 4, 4, 12)), "HUBSPOT_TOKEN"),
    "brevo": p("xkeysib-", lambda: draw(HX, 64) + "-" + draw(AN, 16), "BREVO_API_KEY"),
    "fcm-server": p("AAAA", lambda: draw(URL, 7) + ":APA91b" + draw(URL, 134), "FCM_SERVER_KEY"),
    "adafruit": p("aio_", lambda: draw(AN, 28), "ADAFRUIT_IO_KEY"),
    "octopus": p("API-", lambda: draw(UP + DG, 27), "OCTOPUS_API_KEY"),
    "tailscale": p("tskey-auth-", lambda: "k" + draw(AN, 16) + "-" + draw(AN, 32), "TS_AUTHKEY"),
    "tailscale-api": p("tskey-api-", lambda: "k" + draw(AN, 16) + "-" + draw(AN, 32), "TS_API_KEY"),
    "sonarcloud": p("sqp_", lambda: draw(HX, 40), "SONAR_TOKEN"),
    "azure-ad-secret": p("", lambda: draw(AN, 3) + R.choice(DG) + "Q~" + draw(URL + ".~", 34), "AZURE_CLIENT_SECRET"),
    "google-oauth-secret": p("GOCSPX-", lambda: draw(URL, 28), "GOOGLE_CLIENT_SECRET"),
    "google-refresh": p("1//0", lambda: draw(URL, 99), "GOOGLE_REFRESH_TOKEN"),
    "google-access": p("ya29.", lambda: draw(URL, 150), "GOOGLE_ACCESS_TOKEN"),
    "aws-access": p("AKIA", lambda: draw(UP + "234567", 16), "AWS_ACCESS_KEY_ID"),
    "slack-bot": p("xoxb-", lambda: draw(DG, 12) + "-" + draw(DG, 13) + "-" + draw(AN, 24), "SLACK_BOT_TOKEN"),
    "slack-app": p("xapp-", lambda: "1-A" + draw(UP + DG, 10) + "-" + draw(DG, 13) + "-" + draw(HX, 64), "SLACK_APP_TOKEN"),
    "telegram": p("", lambda: draw(DG, 10) + ":AA" + draw(URL, 33), "TELEGRAM_BOT_TOKEN"),
    "discord-bot": p("", lambda: "MT" + draw(AN, 24) + "." + draw(URL, 6) + "." + draw(URL, 38), "DISCORD_TOKEN"),
    "1password-sa": p("ops_eyJ", lambda: draw(URL, 300), "OP_SERVICE_ACCOUNT_TOKEN"),
    "yandex-iam": p("t1.", lambda: "9euelZq" + draw(URL, 70) + "." + draw(URL, 86), "YC_IAM_TOKEN"),
    "infracost": p("ico-", lambda: draw(AN, 32), "INFRACOST_API_KEY"),
    "typeform": p("tfp_", lambda: draw(AN, 44) + "_" + draw(AN, 14), "TYPEFORM_TOKEN"),
    "zuplo": p("zpka_", lambda: draw(HX, 32) + "_" + draw(HX, 8), "ZUPLO_API_KEY"),
    "defined-networking": p("dnkey-", lambda: draw(UP + DG, 26) + "-" + draw(UP + DG, 52), "DN_API_KEY"),
    "harness": p("pat.", lambda: draw(URL, 22) + "." + draw(HX, 24) + "." + draw(AN, 20), "HARNESS_API_KEY"),
    "scalingo": p("tk-us-", lambda: draw(URL, 48), "SCALINGO_API_TOKEN"),
    "fly": p("fo1_", lambda: draw(URL, 43), "FLY_API_TOKEN"),
    "mistral": p("", lambda: draw(AN, 32), "MISTRAL_API_KEY"),
    "cohere": p("", lambda: draw(AN, 40), "COHERE_API_KEY"),
    "together": p("", lambda: draw(HX, 64), "TOGETHER_API_KEY"),
    "cloudflare-api": p("", lambda: draw(URL, 40), "CLOUDFLARE_API_TOKEN"),
    "cloudflare-global": p("", lambda: draw(HX, 37), "CLOUDFLARE_API_KEY"),
    "fastly": p("", lambda: draw(URL, 32), "FASTLY_API_TOKEN"),
    "heroku-uuid": p("", lambda: "-".join(draw(HX, k) for k in (8, 4, 4, 4, 12)), "HEROKU_API_KEY"),
    "vercel": p("", lambda: draw(AN, 24), "VERCEL_TOKEN"),
    "auth0": p("", lambda: draw(URL, 64), "AUTH0_CLIENT_SECRET"),
    "twitch": p("", lambda: draw(LO + DG, 30), "TWITCH_OAUTH_TOKEN"),
    "algolia-admin": p("", lambda: draw(HX, 32), "ALGOLIA_ADMIN_KEY"),
    "aws-secret": p("", lambda: draw(B64, 40), "AWS_SECRET_ACCESS_KEY"),
    "azure-devops": p("", lambda: draw("abcdefghijklmnopqrstuvwxyz234567", 52), "AZURE_DEVOPS_PAT"),
    "wandb": p("", lambda: draw(HX, 40), "WANDB_API_KEY"),
    "sparkpost": p("", lambda: draw(HX, 40), "SPARKPOST_API_KEY"),
    "postmark": p("", lambda: "-".join(draw(HX, k) for k in (8, 4, 4, 4, 12)), "POSTMARK_SERVER_TOKEN"),
    "linode": p("", lambda: draw(HX, 64), "LINODE_TOKEN"),
    "snyk": p("", lambda: "-".join(draw(HX, k) for k in (8, 4, 4, 4, 12)), "SNYK_TOKEN"),
}

# How a provider's token is written down; {n} is the variable's name, {v}
# the marked value.
PROVIDER_SYNTAXES = [
    ("dotenv", "{n}={v}"),
    ("export", "export {n}=\"{v}\""),
    ("yaml", "env:\n  {n}: {v}\n"),
    ("json", "{{\n  \"{lower}\": \"{v}\"\n}}"),
    ("toml", "[auth]\n{lower} = \"{v}\""),
    ("python", "{lower} = os.environ.get(\"{n}\", \"{v}\")"),
    ("js-object", "const config = {{ {camel}: '{v}' }};"),
    ("go", "{camel} := \"{v}\""),
    ("dockerfile", "ENV {n}={v}"),
    ("gh-actions", "      - run: deploy\n        env:\n          {n}: {v}"),
    ("powershell", "$env:{n} = \"{v}\""),
    ("chat", "here you go, the {words}: {v}"),
    ("bare-line", "{v}"),
    ("k8s-secret", "apiVersion: v1\nkind: Secret\nstringData:\n  {lower}: \"{v}\""),
    ("hcl", "variable \"{lower}\" {{\n  default = \"{v}\"\n}}"),
    ("properties", "app.{dotted}={v}"),
    ("curl-header", "curl -H \"Authorization: Bearer {v}\" https://api.service.io/v1/me"),
    ("xml-attr", "<add key=\"{n}\" value=\"{v}\" />"),
]


def names(var):
    lower = var.lower()
    parts = lower.split("_")
    camel = parts[0] + "".join(x.capitalize() for x in parts[1:])
    return {"n": var, "lower": lower, "camel": camel, "dotted": ".".join(parts), "words": " ".join(parts)}


def providers():
    # Providers whose tokens carry no prefix are findable only by the name
    # they are kept under: those skip the syntaxes without a name.
    nameless = {"bare-line", "curl-header", "chat"}
    for kind, (prefix, rest, var) in PROVIDERS.items():
        syntaxes = PROVIDER_SYNTAXES if prefix else [s for s in PROVIDER_SYNTAXES if s[0] not in nameless]
        for syntax, template in R.sample(syntaxes, 2):
            value = mark(prefix, rest())
            secret(kind, syntax, template.format(v=value, **names(var)))


# ------------------------------------------------------- files and commands
def b64_userpass():
    raw = (R.choice(["admin", "ci-bot", "jenkins", "alice"]) + ":" + password()).encode()
    return b64_of(raw)


def syntaxes():
    rows = [
        ("toml", lambda v: "[database]\nhost = \"db.internal\"\npassword = \"" + v + "\""),
        ("ini", lambda v: "[smtp]\nserver=mail.corp.lan\nuser=relay\npass=" + v),
        ("hcl", lambda v: "resource \"azurerm_sql_server\" \"main\" {\n  administrator_login_password = \"" + v + "\"\n}"),
        ("properties", lambda v: "spring.datasource.username=app\nspring.datasource.password=" + v),
        ("properties-colon", lambda v: "mail.smtp.password : " + v),
        ("spring-yaml", lambda v: "spring:\n  datasource:\n    url: jdbc:postgresql://db:5432/app\n    password: " + v),
        ("pypirc", lambda v: "[distutils]\nindex-servers = internal\n\n[internal]\nrepository = https://pypi.corp.io/\nusername = deploy\npassword = " + v),
        ("pip-conf", lambda v: "[global]\nindex-url = https://ci:" + v + "@pypi.corp.io/simple"),
        ("git-credentials", lambda v: "https://jdoe:" + v + "@git.corp.io"),
        ("maven-settings", lambda v: "<server>\n  <id>nexus</id>\n  <username>deploy</username>\n  <password>" + v + "</password>\n</server>"),
        ("nuget", lambda v: "<packageSourceCredentials>\n  <corp>\n    <add key=\"Username\" value=\"build\" />\n    <add key=\"ClearTextPassword\" value=\"" + v + "\" />\n  </corp>\n</packageSourceCredentials>"),
        ("jdbc", lambda v: "jdbc:sqlserver://sql01:1433;databaseName=crm;user=sa;password=" + v + ";encrypt=true"),
        ("odbc", lambda v: "Driver={ODBC Driver 18 for SQL Server};Server=tcp:sql01;Uid=report;Pwd=" + v + ";"),
        ("ado-net", lambda v: "Server=sql01;Database=crm;User Id=app;Password=" + v + ";TrustServerCertificate=True"),
        ("redis-url", lambda v: "REDIS_URL=redis://:" + v + "@cache.internal:6379/0"),
        ("amqp-url", lambda v: "broker_url = 'amqp://celery:" + v + "@rabbit.internal:5672/prod'"),
        ("smb-url", lambda v: "open smb://backup:" + v + "@nas.local/share"),
        ("ftp-url", lambda v: "ftp://uploader:" + v + "@ftp.corp.io/incoming/"),
        ("mongodb-url", lambda v: "mongosh \"mongodb+srv://app:" + v + "@cluster0.ab12c.mongodb.net/prod\""),
        ("postgres-url", lambda v: "DATABASE_URL=postgres://app:" + v + "@db.internal:5432/app"),
        ("ldap-bind", lambda v: "ldapsearch -x -H ldap://dc1 -D \"cn=admin,dc=corp,dc=io\" -w " + v + " \"(uid=jdoe)\""),
        ("nslcd", lambda v: "binddn cn=proxy,dc=corp,dc=io\nbindpw " + v),
        ("cifs-mount", lambda v: "mount -t cifs //nas/share /mnt/nas -o username=backup,password=" + v),
        ("smb-credentials", lambda v: "username=backup\npassword=" + v + "\ndomain=CORP"),
        ("sshpass", lambda v: "sshpass -p '" + v + "' ssh deploy@10.0.0.5 uptime"),
        ("mysql-p", lambda v: "mysql -h db01 -u root -p" + v + " shop < dump.sql"),
        ("mysql-password", lambda v: "mysqldump --user=backup --password=" + v + " --all-databases"),
        ("pgpassword", lambda v: "PGPASSWORD=" + v + " psql -h db01 -U postgres -c 'select 1'"),
        ("docker-login", lambda v: "docker login -u ci-bot -p " + v + " registry.corp.io"),
        ("redis-cli", lambda v: "redis-cli -h cache01 -a " + v + " ping"),
        ("sqlcmd", lambda v: "sqlcmd -S sql01 -U sa -P " + v + " -Q \"SELECT 1\""),
        ("openssl-pass", lambda v: "openssl pkcs12 -export -in c.pem -inkey k.pem -out c.p12 -passout pass:" + v),
        ("zip-P", lambda v: "zip -r -P " + v + " backup.zip ./docs"),
        ("7z-p", lambda v: "7z a -p" + v + " -mhe=on archive.7z files/"),
        ("keytool", lambda v: "keytool -importkeystore -srckeystore a.jks -srcstorepass " + v + " -destkeystore b.p12"),
        ("smbclient", lambda v: "smbclient //nas/share -U backup%" + v),
        ("net-use", lambda v: "net use Z: \\\\fs01\\public /user:CORP\\svc_backup " + v),
        ("cmdkey", lambda v: "cmdkey /generic:TERMSRV/rdp01 /user:admin /pass:" + v),
        ("az-login", lambda v: "az login --service-principal -u 1c2d3e4f-aaaa-bbbb-cccc-123456789012 -p " + v + " --tenant corp.onmicrosoft.com"),
        ("kubectl-literal", lambda v: "kubectl create secret generic db --from-literal=password=" + v),
        ("htpasswd-b", lambda v: "htpasswd -b -c /etc/nginx/.htpasswd admin " + v),
        ("wget-password", lambda v: "wget --user=mirror --password=" + v + " https://files.corp.io/pkg.tar.gz"),
        ("lftp", lambda v: "lftp -u uploader," + v + " sftp://files.corp.io"),
        ("curl-u", lambda v: "curl -u admin:" + v + " https://jenkins.corp.io/api/json"),
        ("netrc", lambda v: "machine api.corp.io\n  login ci\n  password " + v),
        ("pgpass", lambda v: "db01.corp.io:5432:*:replicator:" + v),
        ("my-cnf", lambda v: "[client]\nuser = backup\npassword = \"" + v + "\""),
        ("wpa-supplicant", lambda v: "network={\n    ssid=\"HomeNet\"\n    psk=\"" + v + "\"\n}"),
        ("hostapd", lambda v: "interface=wlan0\nssid=Office\nwpa_passphrase=" + v),
        ("ansible-inventory", lambda v: "web01 ansible_host=10.0.0.11 ansible_user=deploy ansible_become_password=" + v),
        ("ansible-vars", lambda v: "ansible_ssh_pass: \"" + v + "\""),
        ("helm-values", lambda v: "postgresql:\n  auth:\n    postgresPassword: " + v),
        ("terraform-tfvars", lambda v: "db_admin_password = \"" + v + "\""),
        ("php-define", lambda v: "define('DB_PASSWORD', '" + v + "');"),
        ("php-array", lambda v: "'password' => '" + v + "',"),
        ("python-kwarg", lambda v: "conn = psycopg2.connect(host=\"db\", user=\"app\", password=\"" + v + "\")"),
        ("js-object", lambda v: "const pool = new Pool({ user: 'app', password: '" + v + "', host: 'db' });"),
        ("csharp", lambda v: "var cred = new NetworkCredential(\"svc\", \"" + v + "\");"),
        ("java", lambda v: "DriverManager.getConnection(url, \"app\", \"" + v + "\");"),
        ("powershell-securestring", lambda v: "$pw = ConvertTo-SecureString \"" + v + "\" -AsPlainText -Force"),
        ("xml-element", lambda v: "<smtp>\n  <host>mail.corp.io</host>\n  <password>" + v + "</password>\n</smtp>"),
        ("xml-connection", lambda v: "<add name=\"Main\" connectionString=\"Data Source=sql01;Initial Catalog=crm;User ID=app;Password=" + v + "\" />"),
        ("vault-kv", lambda v: "vault kv put secret/app db_password=" + v),
        ("heroku-config", lambda v: "heroku config:set SMTP_PASSWORD=" + v + " -a shop"),
        ("rsync-password", lambda v: "RSYNC_PASSWORD=" + v + " rsync -av rsync://backup@nas/data ./"),
        ("ssh-keygen-N", lambda v: "ssh-keygen -t ed25519 -N '" + v + "' -f ~/.ssh/deploy"),
        ("rclone", lambda v: "[remote]\ntype = webdav\nurl = https://dav.corp.io\nuser = me\npass = " + v),
        ("typographic-quotes", lambda v: "SMTP_PASSWORD=\u201c" + v + "\u201d"),
        ("typographic-single", lambda v: "db_password = \u2018" + v + "\u2019"),
        ("systemd-env", lambda v: "[Service]\nEnvironment=\"DB_PASSWORD=" + v + "\""),
        ("compose", lambda v: "services:\n  db:\n    environment:\n      - POSTGRES_PASSWORD=" + v),
        ("jenkins-cred", lambda v: "withCredentials([string(credentialsId: 'x', variable: 'T')]) { sh 'deploy --password " + v + "' }"),
        ("sql-create-user", lambda v: "CREATE USER report WITH PASSWORD '" + v + "';"),
        ("mysql-alter", lambda v: "ALTER USER 'root'@'localhost' IDENTIFIED BY '" + v + "';"),
        ("gitlab-ci-variables", lambda v: "variables:\n  REGISTRY_PASSWORD: \"" + v + "\""),
        ("ini-space", lambda v: "[mysqld]\nuser = app\npassword = " + v),
        ("env-quoted-single", lambda v: "ADMIN_PASSWORD='" + v + "'"),
        ("json-nested", lambda v: "{\"database\": {\"user\": \"app\", \"password\": \"" + v + "\"}}"),
    ]
    # A URL's userinfo holds its reserved characters percent-encoded.
    in_url = {"pip-conf", "git-credentials", "redis-url", "amqp-url", "smb-url", "ftp-url", "mongodb-url",
              "postgres-url"}
    for name, template in rows:
        for _ in range(2):
            value = password()
            if name in in_url:
                value = urllib.parse.quote(value, safe="")
            secret("password", name, template(mark("", value)))
    # Token-shaped values in the same places.
    token_rows = [
        ("npmrc-authtoken", lambda: "//registry.npmjs.org/:_authToken=" + mark("npm_", crc_suffixed("", 36))),
        ("npmrc-authtoken-private", lambda: "//npm.pkg.github.com/:_authToken=" + mark("ghp_", crc_suffixed("", 36))),
        ("npmrc-authtoken-plain", lambda: "//nexus.corp.io/repository/npm/:_authToken=" + mark("", "-".join(draw(HX, k) for k in (8, 4, 4, 4, 12)))),
        ("npmrc-auth", lambda: "_auth=" + mark("", b64_userpass())),
        ("npmrc-password", lambda: "//npm.corp.io/:username=ci\n//npm.corp.io/:_password=" + mark("", b64_of(password().encode()))),
        ("docker-config-auth", lambda: "{\n  \"auths\": {\n    \"https://index.docker.io/v1/\": {\n      \"auth\": \"" + mark("", b64_userpass()) + "\"\n    }\n  }\n}"),
        ("kubeconfig-token", lambda: "users:\n- name: admin\n  user:\n    token: " + mark("", draw(LO + DG, 6) + "." + draw(LO + DG, 16))),
        ("kubeconfig-token-jwt", lambda: "users:\n- name: sa\n  user:\n    token: " + mark("", "eyJhbGciOiJSUzI1NiIsImtpZCI6Ij" + draw(URL, 40) + "." + "eyJpc3Mi" + draw(URL, 120) + "." + draw(URL, 86))),
        ("kubeconfig-client-key", lambda: "users:\n- name: admin\n  user:\n    client-certificate-data: LS0tLS1CRUdJTiBDRVJUSUZJQ0FURS0tLS0t\n    client-key-data: " + mark("LS0tLS1CRUdJTi", draw(B64, 200))),
        ("authorization-basic", lambda: "Authorization: Basic " + mark("", b64_userpass())),
        ("authorization-bearer", lambda: "GET /v2/items HTTP/1.1\nHost: api.corp.io\nAuthorization: Bearer " + mark("", draw(URL, 48))),
        ("git-clone-token", lambda: "git clone https://" + mark("ghp_", crc_suffixed("", 36)) + "@github.com/corp/app.git"),
        ("git-clone-oauth2", lambda: "git clone https://oauth2:" + mark("glpat-", draw(URL, 20)) + "@gitlab.com/corp/app.git"),
        ("git-remote-x-token", lambda: "git remote set-url origin https://x-access-token:" + mark("ghs_", crc_suffixed("", 36)) + "@github.com/corp/app"),
        ("cookie-django", lambda: "Cookie: csrftoken=abc; sessionid=" + mark("", draw(LO + DG, 32))),
        ("cookie-express", lambda: "Cookie: connect.sid=s%3A" + mark("", draw(URL, 32) + "." + draw(URL + "%", 43))),
        ("cookie-php", lambda: "Set-Cookie: PHPSESSID=" + mark("", draw(LO + DG, 26)) + "; path=/; HttpOnly"),
        ("cookie-rails", lambda: "Cookie: _shop_session=" + mark("", draw(URL + "%", 120) + "--" + draw(HX, 40))),
        ("x-api-key-header", lambda: "curl https://api.corp.io/v1/orders -H 'x-api-key: " + mark("", draw(AN, 40)) + "'"),
        ("gh-auth-stdin", lambda: "echo " + mark("ghp_", crc_suffixed("", 36)) + " | gh auth login --with-token"),
        ("npm-config-set", lambda: "npm config set //registry.npmjs.org/:_authToken " + mark("npm_", crc_suffixed("", 36))),
        ("aws-configure", lambda: "aws configure set aws_secret_access_key " + mark("", draw(B64, 40))),
        ("huggingface-login", lambda: "huggingface-cli login --token " + mark("hf_", draw(AN, 34))),
        ("vault-login", lambda: "vault login " + mark("hvs.", draw(URL, 24))),
        ("ngrok", lambda: "ngrok config add-authtoken " + mark("", "2" + draw(AN, 26) + "_" + draw(AN, 21))),
        ("token-flag", lambda: "gitlab-runner register --url https://gitlab.com --token " + mark("glrt-", draw(URL, 20))),
        ("api-key-flag", lambda: "datadog-agent --api-key " + mark("", draw(HX, 32)) + " start"),
        ("slack-webhook", lambda: "curl -X POST -d '{\"text\":\"hi\"}' " + "https://hooks.slack.com/services/" + mark("", "T" + draw(UP + DG, 10) + "/B" + draw(UP + DG, 10) + "/" + draw(AN, 24))),
        ("discord-webhook", lambda: "WEBHOOK=https://discord.com/api/webhooks/" + mark("", draw(DG, 19) + "/" + draw(URL, 68))),
        ("teams-webhook", lambda: "https://corp.webhook.office.com/webhookb2/" + mark("", "-".join(draw(HX, k) for k in (8, 4, 4, 4, 12)) + "@" + "-".join(draw(HX, k) for k in (8, 4, 4, 4, 12)) + "/IncomingWebhook/" + draw(HX, 32) + "/" + "-".join(draw(HX, k) for k in (8, 4, 4, 4, 12)))),
        ("azure-storage-conn", lambda: "DefaultEndpointsProtocol=https;AccountName=corpdata;AccountKey=" + mark("", draw(B64, 86) + "==") + ";EndpointSuffix=core.windows.net"),
        ("azure-sas", lambda: "https://corpdata.blob.core.windows.net/backups?sv=2022-11-02&ss=b&srt=co&sp=rl&se=2026-01-01T00:00:00Z&sig=" + mark("", draw(AN, 40) + "%2B" + draw(AN, 8) + "%3D")),
        ("cloudinary-url", lambda: "CLOUDINARY_URL=cloudinary://" + draw(DG, 15) + ":" + mark("", draw(URL, 27)) + "@corp"),
        ("jwk-private", lambda: "{\"kty\":\"EC\",\"crv\":\"P-256\",\"x\":\"" + draw(URL, 43) + "\",\"y\":\"" + draw(URL, 43) + "\",\"d\":\"" + mark("", draw(URL, 43)) + "\"}"),
        ("wireguard", lambda: "[Interface]\nAddress = 10.8.0.2/24\nPrivateKey = " + mark("", draw(B64, 43) + "=")),
        ("htpasswd-line", lambda: "admin:" + mark("$apr1$", draw(AN + "./", 8) + "$" + draw(AN + "./", 22))),
        ("htpasswd-bcrypt", lambda: "deploy:" + mark("$2y$", "10$" + draw(AN + "./", 53))),
        ("shadow-line", lambda: "root:" + mark("$6$", draw(AN + "./", 16) + "$" + draw(AN + "./", 86)) + ":19700:0:99999:7:::"),
        ("telegram-url", lambda: "curl https://api.telegram.org/bot" + mark("", draw(DG, 10) + ":AA" + draw(URL, 33)) + "/getMe"),
        ("pypirc-token", lambda: "[pypi]\n  username = __token__\n  password = " + mark("pypi-AgEIcHlwaS5vcmc", "CJ" + draw(URL, 150))),
        ("totp-secret", lambda: "otpauth://totp/Corp:jdoe?secret=" + mark("", draw(B32, 32)) + "&issuer=Corp"),
    ]
    for name, make in token_rows:
        for _ in range(2):
            secret("token", name, make())


# ------------------------------------------------------- passwords in prose
PROSE = [
    ("it", "La password del Wi-Fi è {v}"),
    ("it", "Ti mando la password: {v}"),
    ("it", "la mia password è \u00ab{v}\u00bb, cambiala dopo"),
    ("de", "Das Passwort lautet {v}"),
    ("de", "Kennwort für den Server: {v}"),
    ("de", "Das WLAN-Passwort ist {v}, bitte nicht weitergeben."),
    ("de", "Zugangsdaten: Benutzer admin, Passwort \u201e{v}\u201c"),
    ("nl", "Het wachtwoord is {v}"),
    ("nl", "wachtwoord: {v}"),
    ("pl", "Hasło do serwera to {v}"),
    ("pl", "hasło: {v}"),
    ("tr", "Şifre: {v}"),
    ("tr", "Wifi şifresi {v} olarak değişti"),
    ("tr", "Parola {v}"),
    ("cs", "Heslo je {v}"),
    ("cs", "heslo k wifi: {v}"),
    ("sv", "Lösenordet är {v}"),
    ("sv", "lösenord: {v}"),
    ("ko", "비밀번호는 {v} 입니다"),
    ("ko", "비밀번호: {v}"),
    ("ko", "와이파이 암호는 {v}"),
    ("zh", "密码是{v}"),
    ("zh", "服务器密码：{v}"),
    ("zh-tw", "密碼是 {v}"),
    ("ar", "كلمة المرور: {v}"),
    ("ar", "كلمة السر هي {v}"),
    ("hi", "पासवर्ड है {v}"),
    ("hi", "वाईफाई का पासवर्ड: {v}"),
    ("vi", "Mật khẩu là {v}"),
    ("vi", "mật khẩu wifi: {v}"),
    ("id", "Kata sandinya adalah {v}"),
    ("id", "kata sandi: {v}"),
    ("el", "Ο κωδικός είναι {v}"),
    ("el", "Κωδικός πρόσβασης: {v}"),
    ("he", "הסיסמה היא {v}"),
    ("he", "סיסמה: {v}"),
    ("uk", "Пароль: {v}"),
    ("uk", "пароль від wifi \u2014 {v}"),
    ("ru", "Пароль от роутера {v}"),
    ("pt", "A senha é {v}"),
    ("pt", "senha do banco: {v}"),
    ("es", "La clave del wifi es {v}"),
    ("es", "contraseña: {v}"),
    ("fr", "Mot de passe : {v}"),
    ("fr", "le mdp c'est {v}"),
    ("ja", "パスワード：{v}"),
    ("ja", "ログインのパスワードは「{v}」です"),
    ("fi", "Salasana on {v}"),
    ("da", "Adgangskoden er {v}"),
    ("no", "passordet er {v}"),
    ("hu", "A jelszó: {v}"),
    ("ro", "Parola este {v}"),
    ("th", "รหัสผ่านคือ {v}"),
    ("fa", "رمز عبور: {v}"),
    ("ms", "Kata laluan: {v}"),
    ("tl", "Ang password ay {v}"),
    ("bn", "পাসওয়ার্ড: {v}"),
    ("en", "the wifi pw is {v}"),
    ("en", "passcode is {v}"),
    ("en", "use {v} as the password for now"),
    ("en", "passphrase: {v}"),
    ("en", "login: admin / {v}"),
    ("en", "Password was reset to {v} \u2014 change it on first login."),
    ("en", "creds are admin:{v}"),
    ("en", "Your temporary password is \"{v}\""),
    ("en", "here's the API key: {k}"),
    ("en", "token is {k}"),
    ("en", "the secret for the webhook: {k}"),
]


def prose():
    for lang, template in PROSE:
        for _ in range(2):
            text = template.format(v=mark("", password()), k=mark("", draw(AN, 32)))
            secret("prose", lang, text)


# ------------------------------------------- keys as documents yield them
def pem_body(n):
    body = draw(B64, n)
    return [body[i:i + 64] for i in range(0, len(body), 64)]


def pem(label, lines, dashes_begin=5, dashes_end=5, joiner="\n"):
    begin = "-" * dashes_begin + "BEGIN " + label + "-" * dashes_begin
    end = "-" * dashes_end + "END " + label + "-" * dashes_end
    return begin, joiner.join(lines), end


def keys():
    labels = ["RSA PRIVATE KEY", "PRIVATE KEY", "EC PRIVATE KEY", "OPENSSH PRIVATE KEY", "ENCRYPTED PRIVATE KEY",
              "DSA PRIVATE KEY"]
    for label in labels:
        for shape in ("plain", "pdf-eaten-dash", "one-line", "docx-joined", "indented-yaml", "json-escaped"):
            lines = pem_body(R.choice([300, 900, 1600]))
            if shape == "plain":
                text = "-----BEGIN " + label + "-----\n" + mark("", "\n".join(lines)) + "\n-----END " + label + "-----"
            elif shape == "pdf-eaten-dash":
                text = "-----BEGIN " + label + "----" + mark("", "\n".join(lines)) + "\n----END " + label + "-----"
            elif shape == "one-line":
                text = "key: -----BEGIN " + label + "----- " + mark("", " ".join(lines)) + " -----END " + label + "-----"
            elif shape == "docx-joined":
                text = "-----BEGIN " + label + "-----" + mark("", "".join(lines)) + "-----END " + label + "-----"
            elif shape == "indented-yaml":
                text = "tls:\n  key: |\n    -----BEGIN " + label + "-----\n    " + mark("", "\n    ".join(lines)) + "\n    -----END " + label + "-----"
            else:
                text = "{\"private_key\": \"-----BEGIN " + label + "-----\\n" + mark("", "\\n".join(lines)) + "\\n-----END " + label + "-----\\n\"}"
            secret("private-key", shape, text)
    # PGP private key blocks and other key files.
    for _ in range(4):
        lines = pem_body(1200)
        text = ("-----BEGIN PGP PRIVATE KEY BLOCK-----\n\nlQOYBG" + mark("", "\n".join(lines) + "\n=" + draw(B64, 4))
                + "\n-----END PGP PRIVATE KEY BLOCK-----")
        secret("pgp-private", "armour", text)
    for _ in range(2):
        text = ("PuTTY-User-Key-File-3: ssh-ed25519\nEncryption: none\nComment: deploy\nPublic-Lines: 2\n"
                "AAAAC3NzaC1lZDI1NTE5AAAAI" + draw(B64, 40) + "\n" + draw(B64, 20) + "\nPrivate-Lines: 1\n"
                + mark("", draw(B64, 44)) + "\nPrivate-MAC: " + draw(HX, 64))
        secret("putty-key", "ppk", text)
    for _ in range(2):
        text = "untrusted comment: minisign encrypted secret key\n" + mark("", "RWRTY0Iy" + draw(B64, 150))
        secret("minisign-key", "key-file", text)
    # Tokens that a wrapped line splits, as PDF and word processors give them.
    wrapped = [("github-fine", "github_pat_", lambda: draw(AN, 22) + "_" + draw(AN, 59)),
               ("slack-bot", "xoxb-", lambda: draw(DG, 12) + "-" + draw(DG, 13) + "-" + draw(AN, 24)),
               ("openai-project", "sk-proj-", lambda: draw(URL, 74) + "T3BlbkFJ" + draw(URL, 74)),
               ("anthropic", "sk-ant-api03-", lambda: draw(URL, 93) + "AA"),
               ("jwt", "", lambda: "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9." + "eyJzdWIiOi" + draw(URL, 60) + "." + draw(URL, 43)),
               ("atlassian", "ATATT3xFfGF0", lambda: draw(URL, 170) + "=" + draw(HXU, 8)),
               ("sendgrid", "SG.", lambda: draw(URL, 22) + "." + draw(URL, 43)),
               ("google-access", "ya29.", lambda: draw(URL, 150))]
    for kind, prefix, rest in wrapped:
        for lead in ("Your new token: ", "API_KEY=", "Authorization: Bearer "):
            value = prefix + rest()
            cut = R.randrange(len(prefix) + 6, len(value) - 6)
            text = lead + mark(prefix, value[len(prefix):cut] + "\n" + value[cut:]) + "\nKeep it safe."
            secret(kind, "wrapped", text)


# ------------------------------------------------------------- look-alikes
def uuid():
    return "-".join(draw(HX, k) for k in (8, 4, 4, 4, 12))


def lookalikes():
    for _ in range(6):
        lookalike("lockfile", "npm", "\"node_modules/" + R.choice(["lodash", "chalk", "semver", "debug"]) + "\": {\n  \"version\": \"4.1." + str(R.randrange(9)) + "\",\n  \"resolved\": \"https://registry.npmjs.org/x/-/x-4.1.2.tgz\",\n  \"integrity\": \"sha512-" + draw(B64, 86) + "==\"\n}")
        lookalike("lockfile", "yarn", "semver@^7.3.5:\n  version \"7.5.4\"\n  resolved \"https://registry.yarnpkg.com/semver/-/semver-7.5.4.tgz#" + draw(HX, 40) + "\"\n  integrity sha512-" + draw(B64, 86) + "==")
        lookalike("lockfile", "cargo", "name = \"serde\"\nversion = \"1.0.19" + str(R.randrange(9)) + "\"\nsource = \"registry+https://github.com/rust-lang/crates.io-index\"\nchecksum = \"" + draw(HX, 64) + "\"")
        lookalike("lockfile", "go-sum", "github.com/pkg/errors v0.9.1 h1:" + draw(B64, 43) + "=\ngithub.com/pkg/errors v0.9.1/go.mod h1:" + draw(B64, 43) + "=")
        lookalike("lockfile", "pip-hash", "requests==2.31.0 \\\n    --hash=sha256:" + draw(HX, 64) + " \\\n    --hash=sha256:" + draw(HX, 64))
        lookalike("lockfile", "poetry", "name = \"idna\"\nfiles = [\n    {file = \"idna-3.6-py3-none-any.whl\", hash = \"sha256:" + draw(HX, 64) + "\"},\n]")
        lookalike("lockfile", "composer", "\"dist\": {\n    \"type\": \"zip\",\n    \"url\": \"https://api.github.com/repos/x/y/zipball/" + draw(HX, 40) + "\",\n    \"reference\": \"" + draw(HX, 40) + "\",\n    \"shasum\": \"\"\n}")
        lookalike("uuid", "json", "{\"id\": \"" + uuid() + "\", \"tenant_id\": \"" + uuid() + "\", \"created\": \"2025-03-01T10:00:00Z\"}")
        lookalike("uuid", "log", "2025-06-01 12:00:01 INFO request_id=" + uuid() + " trace_id=" + draw(HX, 32) + " status=200")
        lookalike("uuid", "client-id", "AZURE_CLIENT_ID=" + uuid() + "\nAZURE_TENANT_ID=" + uuid())
        lookalike("commit", "git-log", "commit " + draw(HX, 40) + "\nAuthor: Jane Roe <jane@corp.io>\nDate:   Tue Mar 4 10:11:12 2025 +0100\n\n    Fix the parser")
        lookalike("commit", "gerrit", "Change-Id: I" + draw(HX, 40) + "\nSigned-off-by: Jane Roe <jane@corp.io>")
        lookalike("commit", "revert", "This reverts commit " + draw(HX, 40) + ".")
        lookalike("commit", "submodule", "Submodule third_party/zlib " + draw(HX, 7) + ".." + draw(HX, 7) + ":\n  > Update to " + draw(HX, 40))
        lookalike("image", "data-uri", "<img src=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAA" + draw(B64, 300) + "==\" alt=\"logo\">")
        lookalike("image", "css-url", ".icon { background: url(data:image/svg+xml;base64,PHN2ZyB4bWxucz0i" + draw(B64, 200) + "); }")
        lookalike("css", "colours", ":root {\n  --primary: #" + draw(HX, 6) + ";\n  --accent: #" + draw(HX, 6) + ";\n  --shadow: rgba(0, 0, 0, 0." + str(R.randrange(1, 9)) + ");\n}")
        lookalike("url", "cdn", "<script src=\"https://cdn.corp.io/assets/app." + draw(HX, 20) + ".js\" integrity=\"sha384-" + draw(B64, 64) + "\" crossorigin=\"anonymous\"></script>")
        lookalike("url", "docs-link", "See https://docs.google.com/document/d/" + draw(URL, 44) + "/edit?usp=sharing for the agenda.")
        lookalike("url", "long-path", "https://github.com/corp/app/blob/" + draw(HX, 40) + "/src/auth/password_reset.py#L120")
        lookalike("hash", "sha256sum", draw(HX, 64) + "  release-2.4.1-linux-amd64.tar.gz")
        lookalike("hash", "docker-digest", "image: registry.corp.io/app@sha256:" + draw(HX, 64))
        lookalike("hash", "git-lfs", "version https://git-lfs.github.com/spec/v1\noid sha256:" + draw(HX, 64) + "\nsize " + str(R.randrange(10**5, 10**8)))
        lookalike("hash", "etag", "HTTP/1.1 200 OK\nETag: \"" + draw(HX, 32) + "\"\nCache-Control: max-age=3600")
        lookalike("public-key", "ssh", "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAI" + draw(B64, 43) + " jane@laptop")
        lookalike("public-key", "wireguard-peer", "[Peer]\nPublicKey = " + draw(B64, 43) + "=\nAllowedIPs = 10.8.0.0/24\nEndpoint = vpn.corp.io:51820")
        lookalike("public-key", "age-recipient", "age -r age1" + draw("qpzry9x8gf2tvdw0s3jn54khce6mua7l", 58) + " -o backup.age backup.tar")
        lookalike("id", "stripe-objects", "Charge ch_" + draw(AN, 24) + " for customer cus_" + draw(AN, 14) + " succeeded")
        lookalike("id", "aws-resources", "Instance i-0" + draw(HX, 16) + " in subnet subnet-0" + draw(HX, 16) + " (vpc-0" + draw(HX, 16) + ")")
        lookalike("id", "k8s", "metadata:\n  name: web-" + draw(LO + DG, 10) + "-" + draw(LO + DG, 5) + "\n  uid: " + uuid() + "\n  resourceVersion: \"" + draw(DG, 8) + "\"")
        lookalike("id", "youtube", "https://www.youtube.com/watch?v=" + draw(URL, 11) + "&t=42s")
        lookalike("id", "webpack", "main." + draw(HX, 8) + ".chunk.js   212.4 kB\nvendors." + draw(HX, 20) + ".js   1.2 MB")
    placeholders = [
        "password: changeme", "DB_PASSWORD=<your-password>", "API_KEY=<your-token>", "password=${DB_PASSWORD}",
        "token: \"{{ .Values.token }}\"", "password: \"{{ vault_db_password }}\"", "SECRET_KEY=%(secret)s",
        "export GITHUB_TOKEN=$(cat /run/secrets/gh)", "password: ****", "api_key = \"xxxxxxxxxxxxxxxxxxxx\"",
        "AWS_SECRET_ACCESS_KEY=REPLACE_ME", "\"password\": \"<password>\"", "password: [REDACTED]",
        "apiKey: process.env.STRIPE_KEY", "token = os.getenv(\"SLACK_TOKEN\")",
        "GITHUB_TOKEN: ${{ secrets.GITHUB_TOKEN }}", "password: \"\"", "password: null", "password = None",
        "token: ~", "OPENAI_API_KEY=sk-...", "api_key: \"sk-xxxxxxxxxxxxxxxxxxxxxxxx\"",
        "client_secret = \"${var.client_secret}\"", "password = \"#{ENV['DB_PASS']}\"",
        "DB_PASS=\"$(vault kv get -field=password secret/db)\"", "password: !vault |",
        "password: '%env(DATABASE_PASSWORD)%'", "Password=********;", "pass: <redacted>",
        "ANTHROPIC_API_KEY=your-api-key-here", "password = getpass.getpass()",
        "SECRET_KEY = env('DJANGO_SECRET_KEY')", "spring.datasource.password=${SPRING_DATASOURCE_PASSWORD}",
        "token: $CI_JOB_TOKEN", "-p $MYSQL_ROOT_PASSWORD", "PGPASSWORD=$PGPASS psql -h db",
        "docker login -u ci --password-stdin < token.txt", "sshpass -f ~/.sshpass ssh host",
        "mysql -u root -p", "curl -u \"$USER:$PASS\" https://x", "git clone https://github.com/corp/app.git",
        "postgresql://user:password@localhost:5432/mydb", "amqp://guest:guest@localhost:5672/",
        "redis://localhost:6379/0", "<password>${env.NEXUS_PASSWORD}</password>",
        "<add key=\"ClearTextPassword\" value=\"%NUGET_PASSWORD%\" />", "Pwd={password};",
        "wpa_passphrase=YOUR_WIFI_PASSWORD", "AccountKey=<storage-account-key>;",
    ]
    for text in placeholders:
        lookalike("placeholder", "config", text)
    talk = [
        "Enter your password and click Sign in.", "The password must contain at least 12 characters, one digit and one symbol.",
        "Reset password tokens expire after 24 hours.", "Use --password-stdin to read the password from standard input.",
        "password_hash_algorithm = argon2id", "PasswordAuthentication no", "token_endpoint: https://login.corp.io/oauth2/token",
        "api_key_header: X-API-Key", "secret_name: prod/db/credentials", "Forgot your password?",
        "Das Passwort muss mindestens 8 Zeichen lang sein.", "La contraseña debe tener al menos ocho caracteres.",
        "密码长度至少为8位。", "Passwort vergessen? Klicken Sie hier.", "Le mot de passe a été modifié avec succès.",
        "Пароль должен содержать не менее 8 символов.", "パスワードを忘れた場合はこちら", "비밀번호를 잊으셨나요?",
        "Şifrenizi mi unuttunuz?", "Zapomniałeś hasła?", "Wachtwoord vergeten?", "Hai dimenticato la password?",
        "max_password_age = 90", "min_password_length: 14", "password_reset_timeout_days = 3",
        "The token is valid for 3600 seconds.", "Rotate the API key every 90 days.", "Keys are stored in the vault under kv/app.",
        "ssh-keygen -t ed25519 -C \"jane@laptop\"", "openssl genrsa -out server.key 4096",
        "-----BEGIN CERTIFICATE-----\nMIIDdzCCAl+gAwIBAgIE" + draw(B64, 64) + "\n-----END CERTIFICATE-----",
        "-----BEGIN PUBLIC KEY-----\nMIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8A" + draw(B64, 64) + "\n-----END PUBLIC KEY-----",
        "-----BEGIN PGP PUBLIC KEY BLOCK-----\n\nmQINBF" + draw(B64, 64) + "\n-----END PGP PUBLIC KEY BLOCK-----",
        "if (password.length < 8) throw new Error('password too short');", "def check_password(user, password):",
        "SELECT id, password_hash FROM users WHERE email = $1", "passwd: files systemd", "auth required pam_unix.so",
        "The token bucket refills at 10 tokens per second.", "Tokenizer: splits the text into 512 tokens.",
        "Press any key to continue.", "keyboard shortcut: Ctrl+Shift+K", "primary key (id, tenant_id)",
        "The secret to good bread is time.", "Passkeys replace passwords on supported devices.",
        "AWS example: AKIAIOSFODNN7EXAMPLE / wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY",
    ]
    for text in talk:
        lookalike("talk", "prose", text)
    # Random-looking values that are no credential.
    for _ in range(8):
        lookalike("public-id", "sentry-dsn", "SENTRY_DSN=https://" + draw(HX, 32) + "@o" + draw(DG, 6) + ".ingest.sentry.io/" + draw(DG, 7))
        lookalike("public-id", "key-id", "{\n  \"type\": \"service_account\",\n  \"private_key_id\": \"" + draw(HX, 40) + "\",\n  \"client_email\": \"x@corp.iam.gserviceaccount.com\"\n}")
        lookalike("analytics", "cookie", "Cookie: _ga=GA1.2." + draw(DG, 9) + "." + draw(DG, 10) + "; _gid=GA1.2." + draw(DG, 9) + "." + draw(DG, 10))
        lookalike("crypto", "eth", "Send to 0x" + draw(HX, 40) + " on mainnet")
        lookalike("mime", "attachment", "Content-Type: application/pdf; name=\"invoice.pdf\"\nContent-Transfer-Encoding: base64\n\nJVBERi0xLjcKJeLjz9MK" + draw(B64, 76) + "\n" + draw(B64, 76))
        lookalike("build", "ci-log", "Step 4/12 : RUN npm ci\n ---> Running in " + draw(HX, 12) + "\n ---> " + draw(HX, 12) + "\nSuccessfully built " + draw(HX, 12))
        lookalike("minified", "js", "var a=function(t){return t.replace(/[" + draw(AN, 6) + "]/g,\"\")},b=\"" + draw(AN, 24) + "\";")


def main():
    providers()
    syntaxes()
    prose()
    keys()
    lookalikes()
    write_rows(sys.argv[1] + "/secrets.tsv", SECRETS)
    write_rows(sys.argv[1] + "/lookalikes.tsv", LOOKALIKES)


if __name__ == "__main__":
    main()
