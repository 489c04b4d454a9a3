#!/usr/bin/env python3
"""Writes the labelled secret corpus: generated credentials (never real ones)
of many providers in the syntaxes people paste them in, and look-alikes:
ordinary text that looks like a secret and holds none.

    make_corpus.py OUT_DIR [SEED]

writes OUT_DIR/secrets.tsv and OUT_DIR/lookalikes.tsv, one case a line:
"provider-or-class<TAB>syntax<TAB>text". In a secret case each credential is
written [[public|private]]: the published prefix that a mask may show, and
the part that must never be readable. Fields write a line feed, a carriage
return, a tab and a backslash as \\n, \\r, \\t and \\\\. The same seed always gives the same corpus.
"""
import base64
import random
import string
import sys

from corpus_tsv import mark, write_rows

R = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 20260611)

UPPER = string.ascii_uppercase
LOWER = string.ascii_lowercase
DIGITS = string.digits
ALNUM = string.ascii_letters + string.digits
HEX = "0123456789abcdef"
B64 = ALNUM + "+/"
B64URL = ALNUM + "-_"
BASE32 = "abcdefghijklmnopqrstuvwxyz234567"
BECH32 = "QPZRY9X8GF2TVDW0S3JN54KHCE6MUA7L"
# Words that make a value a placeholder or a documented sample.
SAMPLE_WORDS = ("example", "xxxx", "XXXX", "test", "dummy", "your", "change", "replace", "redact")


def draw(alphabet, n):
    while True:
        s = "".join(R.choice(alphabet) for _ in range(n))
        low = s.lower()
        if any(w.lower() in low for w in SAMPLE_WORDS):
            continue
        if n >= 12 and len(set(alphabet) & set(DIGITS)) and len(set(alphabet) & set(string.ascii_letters)):
            if not (any(c.isdigit() for c in s) and any(c.isalpha() for c in s)):
                continue
        return s


def a(n):
    return draw(ALNUM, n)


def h(n):
    return draw(HEX, n)


def u(n):
    return draw(UPPER + DIGITS, n)


def b64(n):
    return draw(B64, n)


def url(n):
    return draw(B64URL, n)


def lo(n):
    return draw(LOWER + DIGITS, n)


def d(n):
    return str(R.randint(1, 9)) + "".join(R.choice(DIGITS) for _ in range(n - 1))


def letters(n):
    return draw(string.ascii_letters, n)


WORDS = ["Blue", "Ocean", "Tiger", "Maple", "River", "Stone", "Cloud", "Falcon", "Amber", "Cedar", "Delta",
         "Ember", "Frost", "Garnet", "Harbor", "Indigo", "Jasper", "Koala", "Lunar", "Meadow", "Nimbus",
         "Orchid", "Pepper", "Quartz", "Raven", "Sierra", "Tundra", "Umber", "Velvet", "Willow", "Zephyr"]
SYMBOLS = "!#%&*+-=?@^_~$"


def password():
    """A password as people choose them: words, digits and a symbol, or random."""
    style = R.randrange(4)
    if style == 0:
        return R.choice(WORDS) + R.choice(WORDS) + d(2) + R.choice("!#%&*?")
    if style == 1:
        return R.choice(WORDS).lower() + R.choice("-_.") + R.choice(WORDS) + R.choice("-_.") + d(2)
    if style == 2:
        return draw(ALNUM + "!#%&*?@^", R.randint(10, 16))
    return draw(ALNUM, R.randint(12, 20))


def plain_password():
    """A password without characters that need quoting in a shell or an URL."""
    return R.choice(WORDS) + R.choice(WORDS) + d(3) + R.choice(["", "x", "Q"]) + a(3)


# Provider token formats: name, published prefix, body maker, variable name.
# The prefixes are the ones the providers publish for their credentials.
PROVIDERS = [
    ("aws_access_key", "AKIA", lambda: u(16), "AWS_ACCESS_KEY_ID"),
    ("aws_session_key", "ASIA", lambda: u(16), "AWS_ACCESS_KEY_ID"),
    ("github_classic", "ghp_", lambda: a(36), "GITHUB_TOKEN"),
    ("github_oauth", "gho_", lambda: a(36), "GH_TOKEN"),
    ("github_app", "ghs_", lambda: a(36), "GITHUB_APP_TOKEN"),
    ("github_fine_grained", "github_pat_", lambda: "11" + u(20) + "_" + a(59), "GITHUB_PAT"),
    ("gitlab_pat", "glpat-", lambda: url(20), "GITLAB_TOKEN"),
    ("gitlab_deploy", "gldt-", lambda: url(20), "CI_DEPLOY_TOKEN"),
    ("gitlab_runner", "glrt-", lambda: url(20), "RUNNER_TOKEN"),
    ("slack_bot", "xoxb-", lambda: d(11) + "-" + d(13) + "-" + a(24), "SLACK_BOT_TOKEN"),
    ("slack_user", "xoxp-", lambda: d(11) + "-" + d(11) + "-" + d(13) + "-" + h(32), "SLACK_TOKEN"),
    ("slack_app", "xapp-", lambda: "1-A" + u(10) + "-" + d(13) + "-" + h(64), "SLACK_APP_TOKEN"),
    ("slack_webhook", "https://hooks.slack.com/services/", lambda: "T" + u(8) + "/B" + u(10) + "/" + a(24),
     "SLACK_WEBHOOK_URL"),
    ("stripe_secret", "sk_live_", lambda: a(24), "STRIPE_SECRET_KEY"),
    ("stripe_restricted", "rk_live_", lambda: a(24), "STRIPE_KEY"),
    ("stripe_webhook", "whsec_", lambda: a(32), "STRIPE_WEBHOOK_SECRET"),
    ("google_api", "AIza", lambda: "Sy" + url(33), "GOOGLE_API_KEY"),
    ("google_oauth_secret", "GOCSPX-", lambda: url(28), "GOOGLE_CLIENT_SECRET"),
    ("google_oauth_token", "ya29.", lambda: "a0" + url(100), "GOOGLE_ACCESS_TOKEN"),
    ("anthropic", "sk-ant-", lambda: "api03-" + url(93) + "AA", "ANTHROPIC_API_KEY"),
    ("openai_legacy", "sk-", lambda: a(20) + "T3BlbkFJ" + a(20), "OPENAI_API_KEY"),
    ("openai_project", "sk-proj-", lambda: url(74) + "T3BlbkFJ" + url(74), "OPENAI_API_KEY"),
    ("openai_project_plain", "sk-proj-", lambda: url(120), "OPENAI_API_KEY"),
    ("openai_service", "sk-svcacct-", lambda: url(74) + "T3BlbkFJ" + url(74), "OPENAI_API_KEY"),
    ("npm", "npm_", lambda: a(36), "NPM_TOKEN"),
    ("sendgrid", "SG.", lambda: url(22) + "." + url(43), "SENDGRID_API_KEY"),
    ("twilio", "SK", lambda: h(32), "TWILIO_API_KEY"),
    ("huggingface", "hf_", lambda: letters(34), "HF_TOKEN"),
    ("huggingface_org", "api_org_", lambda: letters(34), "HUGGINGFACE_TOKEN"),
    ("vault_service", "hvs.", lambda: url(90), "VAULT_TOKEN"),
    ("vault_batch", "hvb.", lambda: url(120), "VAULT_TOKEN"),
    ("terraform_cloud", "", lambda: a(14) + ".atlasv1." + url(67), "TFE_TOKEN"),
    ("digitalocean", "dop_v1_", lambda: h(64), "DIGITALOCEAN_TOKEN"),
    ("digitalocean_oauth", "doo_v1_", lambda: h(64), "DO_OAUTH_TOKEN"),
    ("telegram_bot", "", lambda: d(10) + ":AA" + R.choice("EFGH") + url(32), "TELEGRAM_BOT_TOKEN"),
    ("discord_bot", "", lambda: R.choice("MNO") + url(25) + "." + url(6) + "." + url(38), "DISCORD_TOKEN"),
    ("discord_webhook", "https://discord.com/api/webhooks/", lambda: d(19) + "/" + url(68),
     "DISCORD_WEBHOOK"),
    ("azure_ad_secret", "", lambda: a(3) + R.choice(DIGITS) + "Q~" + draw(ALNUM + "_~.-", 34),
     "AZURE_CLIENT_SECRET"),
    ("shopify_access", "shpat_", lambda: h(32), "SHOPIFY_ACCESS_TOKEN"),
    ("shopify_shared", "shpss_", lambda: h(32), "SHOPIFY_API_SECRET"),
    ("square_access", "sq0atp-", lambda: url(22), "SQUARE_ACCESS_TOKEN"),
    ("square_secret", "sq0csp-", lambda: url(43), "SQUARE_APP_SECRET"),
    ("mailchimp", "", lambda: h(32) + "-us" + str(R.randint(1, 21)), "MAILCHIMP_API_KEY"),
    ("pypi", "pypi-", lambda: "AgEIcHlwaS5vcmc" + url(70), "TWINE_PASSWORD"),
    ("rubygems", "rubygems_", lambda: h(48), "GEM_HOST_API_KEY"),
    ("nuget", "oy2", lambda: lo(43), "NUGET_API_KEY"),
    ("dockerhub", "dckr_pat_", lambda: url(27), "DOCKERHUB_TOKEN"),
    ("atlassian", "ATATT", lambda: "3xFfGF0" + url(170) + "=" + u(8), "JIRA_API_TOKEN"),
    ("linear", "lin_api_", lambda: a(40), "LINEAR_API_KEY"),
    ("notion", "ntn_", lambda: d(11) + a(35), "NOTION_TOKEN"),
    ("postman", "PMAK-", lambda: h(24) + "-" + h(34), "POSTMAN_API_KEY"),
    ("grafana_service", "glsa_", lambda: a(32) + "_" + h(8), "GRAFANA_TOKEN"),
    ("grafana_cloud", "glc_", lambda: "eyJvIjoi" + b64(80) + "=", "GRAFANA_CLOUD_TOKEN"),
    ("newrelic", "NRAK-", lambda: u(27), "NEW_RELIC_API_KEY"),
    ("sentry_org", "sntrys_", lambda: "eyJpYXQiOjE3" + b64(100), "SENTRY_AUTH_TOKEN"),
    ("sentry_user", "sntryu_", lambda: h(64), "SENTRY_AUTH_TOKEN"),
    ("doppler", "dp.pt.", lambda: a(43), "DOPPLER_TOKEN"),
    ("pulumi", "pul-", lambda: h(40), "PULUMI_ACCESS_TOKEN"),
    ("flyio", "fo1_", lambda: url(43), "FLY_API_TOKEN"),
    ("databricks", "dapi", lambda: h(32), "DATABRICKS_TOKEN"),
    ("dropbox", "sl.", lambda: url(138), "DROPBOX_TOKEN"),
    ("figma", "figd_", lambda: url(40), "FIGMA_TOKEN"),
    ("airtable", "pat", lambda: a(14) + "." + h(64), "AIRTABLE_TOKEN"),
    ("planetscale", "pscale_tkn_", lambda: url(43), "PLANETSCALE_TOKEN"),
    ("supabase", "sbp_", lambda: h(40), "SUPABASE_ACCESS_TOKEN"),
    ("alibaba", "LTAI", lambda: a(20), "ALIBABA_ACCESS_KEY_ID"),
    ("tencent", "AKID", lambda: a(32), "TENCENTCLOUD_SECRET_ID"),
    ("age", "AGE-SECRET-KEY-1", lambda: draw(BECH32, 58), "AGE_KEY"),
    ("shippo", "shippo_live_", lambda: h(40), "SHIPPO_TOKEN"),
    ("mapbox_secret", "sk.eyJ", lambda: "1Ijoi" + url(60) + "." + url(22), "MAPBOX_SECRET_TOKEN"),
    ("contentful", "CFPAT-", lambda: url(43), "CONTENTFUL_TOKEN"),
    ("buildkite", "bkua_", lambda: h(40), "BUILDKITE_TOKEN"),
    ("circleci", "CCIPAT_", lambda: a(22) + "_" + h(40), "CIRCLE_TOKEN"),
    ("prefect", "pnu_", lambda: a(36), "PREFECT_API_KEY"),
    ("replicate", "r8_", lambda: a(37), "REPLICATE_API_TOKEN"),
    ("groq", "gsk_", lambda: a(52), "GROQ_API_KEY"),
    ("perplexity", "pplx-", lambda: a(48), "PERPLEXITY_API_KEY"),
    ("xai", "xai-", lambda: a(80), "XAI_API_KEY"),
    ("netlify", "nfp_", lambda: a(36), "NETLIFY_AUTH_TOKEN"),
    ("render", "rnd_", lambda: a(32), "RENDER_API_KEY"),
    ("bitbucket", "ATBB", lambda: a(32), "BITBUCKET_APP_PASSWORD"),
    ("dynatrace", "dt0c01.", lambda: u(24) + "." + u(64), "DT_API_TOKEN"),
    ("readme", "rdme_", lambda: lo(70), "README_API_KEY"),
    ("clojars", "CLOJARS_", lambda: lo(60), "CLOJARS_TOKEN"),
    ("infracost", "ico-", lambda: a(32), "INFRACOST_API_KEY"),
    ("flutterwave", "FLWSECK-", lambda: h(32) + "-X", "FLW_SECRET_KEY"),
    ("easypost", "EZAK", lambda: lo(54), "EASYPOST_API_KEY"),
    ("langsmith", "lsv2_pt_", lambda: h(32) + "_" + h(10), "LANGSMITH_API_KEY"),
    ("tailscale", "tskey-auth-", lambda: a(17) + "-" + a(32), "TS_AUTHKEY"),
    ("sourcegraph", "sgp_", lambda: h(40), "SRC_ACCESS_TOKEN"),
    ("brevo", "xkeysib-", lambda: h(64) + "-" + a(16), "BREVO_API_KEY"),
    ("pinecone", "pcsk_", lambda: a(6) + "_" + url(60), "PINECONE_API_KEY"),
    ("onepassword_service", "ops_", lambda: "eyJ" + b64(250), "OP_SERVICE_ACCOUNT_TOKEN"),
    ("heroku", "HRKU-", lambda: "AA" + url(58), "HEROKU_API_KEY"),
    ("harness", "pat.", lambda: a(22) + "." + h(24) + "." + a(20), "HARNESS_API_KEY"),
    ("cloudflare_origin_ca", "v1.0-", lambda: h(24) + "-" + h(146), "CF_ORIGIN_CA_KEY"),
    ("twitter_bearer", "AAAAAAAAAAAAAAAAAAAAA", lambda: a(20) + "%2F" + a(30) + "%3D" + a(50),
     "TWITTER_BEARER_TOKEN"),
    ("facebook", "EAA", lambda: "CEdEose0cBA" + a(120), "FB_ACCESS_TOKEN"),
    ("braintree", "access_token$production$", lambda: lo(16) + "$" + h(32), "BRAINTREE_TOKEN"),
    ("typeform", "tfp_", lambda: url(44) + "_" + url(14), "TYPEFORM_TOKEN"),
]


def wrap(text, width):
    """Hard-wraps every line at `width` characters, as a terminal or a fixed
    width PDF does with a line longer than the page."""
    out = []
    for line in text.split("\n"):
        while len(line) > width:
            out.append(line[:width])
            line = line[width:]
        out.append(line)
    return "\n".join(out)


def wrap_marked(public, private, lead, width):
    """A line holding `lead` and a token, wrapped at `width`: the marker keeps
    the line break inside the private part."""
    whole = lead + public + private
    lines = wrap(whole, width).split("\n")
    text = "\n".join(lines)
    start = len(lead)
    # Offsets in the wrapped text: every break before an offset adds one.
    def at(offset):
        return offset + offset // width
    s = at(start)
    p = at(start + len(public))
    e = at(len(whole) - 1) + 1
    return text[:s] + mark(text[s:p], text[p:e]) + text[e:]


def camel(var):
    """GITHUB_TOKEN as code names it: githubToken."""
    parts = var.lower().split("_")
    return parts[0] + "".join(p.title() for p in parts[1:])


def pascal(var):
    return "".join(p.title() for p in var.lower().split("_"))


# Every syntax a named value is written in, once: name -> writer(variable,
# value). The provider cases, the key-named cases and the wider set all
# draw from this table.
SYNTAXES = {
    "bare": lambda v, t: t,
    "dotenv": lambda v, t: f"{v}={t}",
    "shell_export": lambda v, t: f'export {v}="{t}"',
    "json": lambda v, t: '{"name": "deploy", "' + v.lower() + '": "' + t + '", "region": "eu-west-1"}',
    "yaml": lambda v, t: f"env:\n  - name: {v}\n    value: {t}\n  - name: LOG_LEVEL\n    value: info",
    "log_line": lambda v, t: f"2026-06-11 14:23:01,512 DEBUG client: using credential {t} for upload",
    "chat": lambda v, t: R.choice([f"here you go: {t} (rotate it after the demo)",
                                   f"try it with {t} and tell me if the upload works",
                                   f"new one is {t}, the old one is revoked",
                                   f"Hey, I pasted the wrong thing earlier, use {t} instead."]),
    "header": lambda v, t: f"Authorization: Bearer {t}",
    "cli_flag": lambda v, t: R.choice([f"deploy-tool push --token {t} --env prod",
                                       f"./upload.sh --api-key={t} build/app.zip",
                                       f"ci-runner register --secret '{t}'"]),
    "python": lambda v, t: f'client = Client(api_key="{t}", timeout=30)',
    "javascript": lambda v, t: f"const client = new Client({{ token: '{t}' }});",
    "toml": lambda v, t: f'[auth]\n{v.lower()} = "{t}"\nretries = 3',
    "xml_element": lambda v, t: f"<config>\n  <{v.lower()}>{t}</{v.lower()}>\n</config>",
    "typographic_quotes": lambda v, t: f"Use the key “{t}” for the new workspace.",
    "ini": lambda v, t: f"[service]\nendpoint = https://api.internal/v2\n{v.lower()} = {t}",
    "python_constant": lambda v, t: f"{v.upper()} = '{t}'",
    "yaml_key": lambda v, t: f"{v.lower()}: {t}",
    "json_key": lambda v, t: '{"' + v.lower() + '": "' + t + '"}',
    "dotenv_upper": lambda v, t: f"{v.upper()}={t}",
    # The wider set: syntaxes of other tools and languages.
    "hcl": lambda v, t: R.choice([f'provider "service" {{\n  region = "eu-west-1"\n  {v.lower()} = "{t}"\n}}',
                                  f'variable "{v.lower()}" {{\n  type      = string\n  default   = "{t}"\n  sensitive = true\n}}']),
    "compose_env": lambda v, t: f'services:\n  api:\n    image: acme/api:2.4\n    environment:\n      {v}: "{t}"\n      LOG_LEVEL: info',
    "systemd": lambda v, t: f'[Service]\nUser=app\nEnvironment="{v}={t}"\nExecStart=/usr/bin/app',
    "java_properties": lambda v, t: f"app.name=billing\n{v.lower().replace('_', '.')}={t}",
    "json_nested": lambda v, t: '{"services": {"billing": {"auth": {"' + camel(v) + '": "' + t + '"}}, "retries": 3}}',
    "go": lambda v, t: R.choice([f'const {camel(v)} = "{t}"', f'{camel(v)} := "{t}"',
                                 f'cfg := Config{{{pascal(v)}: "{t}", Timeout: 30}}']),
    "rust": lambda v, t: R.choice([f'const {v.upper()}: &str = "{t}";', f'let {v.lower()} = "{t}";',
                                   f'static {v.upper()}: &str = "{t}";']),
    "csharp": lambda v, t: R.choice([f'private const string {pascal(v)} = "{t}";',
                                     f'options.{pascal(v)} = "{t}";', f'var {camel(v)} = @"{t}";']),
    "php_array": lambda v, t: f"return [\n    '{v.lower()}' => '{t}',\n    'timeout' => 30,\n];",
    "ruby": lambda v, t: f"config.{v.lower()} = '{t}'",
    "powershell_env": lambda v, t: f'$env:{v} = "{t}"',
    "cmd_set": lambda v, t: f"set {v}={t}",
    "docker_run": lambda v, t: f"docker run -d -e {v}={t} -p 8080:8080 acme/api:2.4",
    "dockerfile": lambda v, t: f"FROM python:3.12-slim\nENV {v}={t}\nCMD [\"python\", \"app.py\"]",
    "kubectl_literal": lambda v, t: f"kubectl create secret generic api --from-literal={v.lower()}={t}",
    "helm_set": lambda v, t: f"helm upgrade --install api ./chart --set auth.{camel(v)}={t}",
    "github_actions": lambda v, t: f"    env:\n      {v}: {t}\n    run: make deploy",
}

TOKEN_SYNTAXES = ["bare", "dotenv", "shell_export", "json", "yaml", "log_line", "chat", "header", "cli_flag",
                  "python", "javascript", "toml", "xml_element", "typographic_quotes", "ini"]
WIDER_SYNTAXES = ["hcl", "compose_env", "systemd", "java_properties", "json_nested", "go", "rust", "csharp",
                  "php_array", "ruby", "powershell_env", "cmd_set", "docker_run", "dockerfile",
                  "kubectl_literal", "helm_set", "github_actions", "python_constant", "yaml_key"]


# Formats without a prefix of their own are told by the name the value is
# given under; a bare one is a random string like any other.
NEEDS_CONTEXT = {"discord_bot"}
NAMED_SYNTAXES = {"dotenv", "shell_export", "json", "yaml", "toml", "xml_element", "ini"} | set(WIDER_SYNTAXES)


def provider_cases():
    cases = []
    for name, prefix, body, var in PROVIDERS:
        syntaxes = TOKEN_SYNTAXES
        if name in NEEDS_CONTEXT:
            syntaxes = [s for s in TOKEN_SYNTAXES if s in NAMED_SYNTAXES]
        picks = R.sample(syntaxes, 4)
        for syntax in picks:
            private = body()
            text = SYNTAXES[syntax](var, "\x00")
            pub = prefix
            priv = private
            # A webhook's address is a published prefix; its path is the secret.
            cases.append((name, syntax, text.replace("\x00", mark(pub, priv))))
        # Long tokens pasted from a terminal or a PDF come wrapped.
        if len(prefix) + len(body()) > 60:
            private = body()
            cases.append((name, "wrapped", wrap_marked(prefix, private, f"{var}=", 64)))
    return cases


LANG_PROSE = [
    ("en", "the wifi password is {}"),
    ("en", "My password for the NAS is {} btw"),
    ("en", "password for the router: {}"),
    ("fr", "Le mot de passe du routeur est : {}"),
    ("fr", "mot de passe : {}"),
    ("es", "La contraseña del servidor es {}"),
    ("es", "contraseña: {}"),
    ("pt", "senha do wifi: {}"),
    ("pt", "A senha do banco é {}"),
    ("de", "Das Passwort für den Server lautet {}"),
    ("de", "Kennwort: {}"),
    ("it", "La password del wifi è {}"),
    ("nl", "Het wachtwoord is {}"),
    ("ru", "Пароль от почты: {}"),
    ("ru", "пароль от сервера — {}"),
    ("uk", "Пароль до wifi: {}"),
    ("pl", "Hasło do serwera to {}"),
    ("cs", "Heslo k wifi je {}"),
    ("tr", "Wifi şifresi: {}"),
    ("sv", "Lösenordet är {}"),
    ("no", "Passordet er {}"),
    ("da", "Adgangskoden er {}"),
    ("fi", "Salasana on {}"),
    ("ja", "パスワードは {} です"),
    ("ja", "パスワード：{}"),
    ("zh", "密码是 {}"),
    ("zh", "服务器密码：{}"),
    ("ko", "비밀번호는 {} 입니다"),
    ("ar", "كلمة المرور: {}"),
    ("el", "Ο κωδικός είναι {}"),
    ("hu", "A jelszó: {}"),
    ("ro", "Parola este {}"),
    ("vi", "Mật khẩu wifi là {}"),
    ("id", "Kata sandi: {}"),
]

LANG_KEYS = [
    ("fr", "Clé API : {}"),
    ("de", "API-Schlüssel: {}"),
    ("es", "clave de API: {}"),
    ("pt", "chave da API: {}"),
    ("ru", "Токен: {}"),
    ("ja", "APIキー: {}"),
    ("zh", "API 密钥：{}"),
    ("pl", "Klucz API: {}"),
    ("it", "chiave API: {}"),
    ("nl", "API-sleutel: {}"),
]


def P(value=None):
    return mark("", value if value is not None else password())


def credential_cases():
    cases = []
    add = lambda provider, syntax, text: cases.append((provider, syntax, text))
    for _ in range(2):
        add("password", "xml_element", f"<connection>\n  <user>admin</user>\n  <password>{P()}</password>\n</connection>")
        add("password", "xml_element", f"<Credentials><Username>svc</Username><Password>{P()}</Password></Credentials>")
    add("api_secret", "xml_element", f"<apiSecret>{mark('', a(32))}</apiSecret>")
    add("password", "xml_element", f"<db:password>{P()}</db:password>")
    for key in ("SmtpPassword", "DbPassword", "ApiSecret", "ClientSecret"):
        add("password", "xml_attribute", f'<appSettings>\n  <add key="{key}" value="{P(plain_password())}" />\n</appSettings>')
    add("password", "xml_attribute", f'<property name="db.password" value="{P(plain_password())}"/>')
    add("password", "xml_attribute", f'<entry key="jdbc.password">{P(plain_password())}</entry>')
    for _ in range(3):
        add("password", "netrc", f"machine api.example.org\n  login deploy\n  password {P(plain_password())}")
    add("password", "netrc", f"machine git.internal login ci password {P(plain_password())}")
    for _ in range(3):
        add("password", "pgpass", f"db.prod.internal:5432:orders:admin:{P(plain_password())}")
    add("password", "pgpass", f"# hostname:port:database:username:password\nlocalhost:*:*:postgres:{P(plain_password())}")
    for _ in range(2):
        add("password", "wpa_supplicant", f'network={{\n    ssid="HomeNet"\n    psk="{P()}"\n    key_mgmt=WPA-PSK\n}}')
    add("password", "hostapd", f"interface=wlan0\nssid=Office\nwpa_passphrase={P(plain_password())}")
    for _ in range(2):
        add("secret_key_base", "rails", f"production:\n  secret_key_base: {mark('', h(128))}")
    add("secret_key_base", "rails", f"development:\n  secret_key_base: {mark('', h(128))}\n  other: 1")
    for key in ("DB_PASSWORD", "AUTH_KEY", "SECURE_AUTH_SALT", "SMTP_PASS"):
        value = plain_password() if "PASS" in key else b64(48).replace("/", "!")
        add("password", "php_define", f"define('{key}', '{P(value)}');")
    add("password", "php_define", f'define( "DB_PASSWORD", "{P(plain_password())}" );')
    for _ in range(2):
        add("password", "powershell", f'$secure = ConvertTo-SecureString "{P()}" -AsPlainText -Force')
    add("password", "powershell", f"$cred = New-Object PSCredential('admin', (ConvertTo-SecureString -String '{P(plain_password())}' -AsPlainText -Force))")
    for quote in (("’", "’"), ("‘", "’"), ("“", "”"), ("„", "“"), ("«\u00a0", "\u00a0»"), ("«", "»")):
        add("password", "typographic_quotes", f"DB_PASSWORD={quote[0]}{P(plain_password())}{quote[1]}")
    add("api_secret", "typographic_quotes", f"API_SECRET=’{mark('', a(32))}’")
    add("password", "typographic_quotes", f"password: “{P()}”")
    for _ in range(2):
        add("password", "sshpass", f"sshpass -p '{P()}' ssh deploy@10.0.4.12 uptime")
    add("password", "sshpass", f"sshpass -p {P(plain_password())} scp build.tar.gz ops@backup:/srv")
    for _ in range(2):
        add("password", "curl_user", f"curl -u admin:{P(plain_password())} https://jenkins.internal/api/json")
    add("password", "curl_user", f"curl --user 'bob:{P()}' -X POST https://api.internal/v1/jobs")
    add("token", "cli_token", f"gitlab-runner register --url https://gitlab.internal --token {mark('', a(30))}")
    add("token", "cli_token", f"mytool sync -t {mark('', a(40))} --verbose")
    add("token", "cli_token", f"terraform login --token={mark('', a(40))}")
    for _ in range(2):
        add("aws_secret", "aws_configure", f"aws configure set aws_secret_access_key {mark('', b64(40))}")
    add("aws_secret", "aws_configure", f"aws configure set aws_secret_access_key {mark('', b64(40))} --profile prod")
    add("vault", "vault_login", f"vault login {mark('hvs.', url(90))}")
    add("vault", "vault_login", f"VAULT_ADDR=https://vault.internal:8200 vault login -method=token {mark('hvs.', url(90))}")
    add("huggingface", "hf_login", f"huggingface-cli login --token {mark('hf_', letters(34))}")
    add("huggingface", "hf_login", f"huggingface-cli login --token {mark('hf_', letters(34))} --add-to-git-credential")
    add("password", "docker_login", f"docker login -u ci-bot -p {P(plain_password())} registry.internal")
    add("password", "docker_login", f"docker login --username ci --password '{P()}' ghcr.io")
    add("password", "cli_password", f"htpasswd -b -c /etc/nginx/.htpasswd admin {P(plain_password())}")
    add("password", "cli_password", f"openssl pkcs12 -export -in cert.pem -out cert.p12 -passout pass:{P(plain_password())}")
    add("password", "cli_password", f"keytool -importkeystore -srckeystore a.jks -storepass {P(plain_password())}")
    add("password", "cli_password", f"redis-cli -h cache.internal -a {P(plain_password())} ping")
    add("password", "cli_password", f"smbclient //fs/share -U alice%{P(plain_password())}")
    add("password", "cli_password", f"ldapsearch -x -D cn=admin,dc=corp -w {P(plain_password())} -b dc=corp")
    add("password", "cli_password", f"sqlcmd -S db01 -U sa -P {P(plain_password())} -Q \"select 1\"")
    add("password", "cli_password", f"7z a -p{P(plain_password())} backup.7z docs/")
    add("password", "cli_password", f"mysql -u root -p{P(plain_password())} shop")
    add("password", "cli_password", f"net user backupsvc {P(plain_password())} /add")
    for lang, template in LANG_PROSE:
        value = R.choice([password(), plain_password()])
        add("password", "prose_" + lang, template.format(P(value)))
    for lang, template in LANG_KEYS:
        add("api_key", "key_prose_" + lang, template.format(mark("", a(32))))
    schemes = ["postgres", "postgresql", "mysql", "redis", "rediss", "amqp", "amqps", "mongodb", "ftp", "sftp",
               "smtp", "ldap", "https", "http", "mssql", "git+https", "sqlserver", "clickhouse", "nats", "mqtt"]
    for scheme in schemes:
        user = R.choice(["admin", "app", "deploy", "anna", "svc_backup"])
        value = R.choice([password(), plain_password()]).replace("@", "!").replace("/", "")
        host = R.choice(["db.prod.example.com:5432/orders", "cache.internal:6379/0", "git.example.org/team/app.git",
                         "10.0.3.7/", "broker.internal:5672/vhost"])
        add("url_password", "url_" + scheme, f"{scheme}://{user}:{P(value)}@{host}")
    add("url_password", "url_in_prose", f"clone it with https://anna:{P(plain_password())}@git.example.org/team/app.git please")
    add("url_password", "url_jdbc", f"jdbc:postgresql://db.internal:5432/app?user=app&password={P(plain_password())}&ssl=true")
    for _ in range(2):
        add("password", "connection_string", f"Server=tcp:sql01.internal,1433;Database=shop;User Id=sa;Password={P(plain_password())};Encrypt=True;")
    add("password", "connection_string", f"host=db.internal port=5432 dbname=app user=app password={P(plain_password())} sslmode=require")
    add("password", "connection_string", f"Data Source=db01;Initial Catalog=crm;User ID=crm;Pwd={P(plain_password())};")
    add("azure_storage", "connection_string", f"DefaultEndpointsProtocol=https;AccountName=stprod01;AccountKey={mark('', b64(86) + '==')};EndpointSuffix=core.windows.net")
    add("azure_storage", "connection_string", f"AZURE_STORAGE_CONNECTION_STRING=\"DefaultEndpointsProtocol=https;AccountName=logs;AccountKey={mark('', b64(86) + '==')}\"")
    add("azure_servicebus", "connection_string", f"Endpoint=sb://bus01.servicebus.windows.net/;SharedAccessKeyName=RootManageSharedAccessKey;SharedAccessKey={mark('', b64(43) + '=')}")
    for _ in range(3):
        sig = b64(43).replace("+", "%2B").replace("/", "%2F") + "%3D"
        add("azure_sas", "url_query", f"https://stprod01.blob.core.windows.net/backups/db.bak?sv=2022-11-02&ss=b&srt=o&sp=r&se=2026-07-01T00:00:00Z&sig={mark('', sig)}")
    for key in ("spring.datasource.password", "db.password", "mail.smtp.password"):
        add("password", "properties", f"{key}={P(plain_password())}")
    add("password", "dotenv", f"POSTGRES_PASSWORD={P(plain_password())}")
    add("password", "dotenv", f"DB_PASS={P(plain_password())}")
    add("password", "yaml", f"services:\n  db:\n    environment:\n      - MYSQL_ROOT_PASSWORD={P(plain_password())}")
    add("password", "yaml", f"apiVersion: v1\nkind: Secret\nstringData:\n  password: {P()}\n  username: app")
    add("password", "json", '{"user": "app", "pwd": "' + P() + '"}')
    add("password", "toml", f'[database]\npasswd = "{P()}"')
    for key in ("client_secret", "api_secret", "app_secret", "signing_key", "encryption_key", "master_key",
                "access_token", "refresh_token", "auth_token", "session_secret", "webhook_secret", "jwt_secret",
                "SECRET_KEY", "private_key", "consumer_secret"):
        value = R.choice([a(40), b64(44), h(64), url(32)])
        syntax = R.choice(["dotenv_upper", "yaml_key", "json_key", "python_constant"])
        text = SYNTAXES[syntax](key, mark('', value))
        add(key, syntax, text)
    add("datadog", "dotenv", f"DD_API_KEY={mark('', h(32))}")
    add("twilio_auth", "dotenv", f"TWILIO_AUTH_TOKEN={mark('', h(32))}")
    add("okta", "header", f"Authorization: SSWS 00{mark('', url(40))}")
    add("cloudflare", "header", f"curl -H \"Authorization: Bearer {mark('', url(40))}\" https://api.cloudflare.com/client/v4/zones")
    for user in ("admin", "deploy", "ci-bot"):
        credentials = base64.b64encode(f"{user}:{plain_password()}".encode()).decode()
        add("basic", "header", "Authorization: Basic " + mark("", credentials))
    return cases


def pem_body(lines, width=64):
    return "\n".join(b64(width) for _ in range(lines)) + "\n" + b64(R.randint(8, 60)) + "="


def pem_cases():
    cases = []
    for label in ("RSA PRIVATE KEY", "PRIVATE KEY", "EC PRIVATE KEY", "OPENSSH PRIVATE KEY",
                  "ENCRYPTED PRIVATE KEY", "DSA PRIVATE KEY"):
        body = ("MIIE" if "OPENSSH" not in label else "b3BlbnNzaC1rZXktdjEA") + pem_body(6)
        cases.append(("private_key", "pem", f"-----BEGIN {label}-----\n{mark('', body)}\n-----END {label}-----"))
    body = "MIIE" + pem_body(5)
    cases.append(("private_key", "pem_json", '{"type": "service_account", "private_key": "-----BEGIN PRIVATE KEY-----\\n'
                  + mark('', body.replace("\n", "\\n")) + '\\n-----END PRIVATE KEY-----\\n", "client_email": "a@b.iam"}'))
    body = "MIIE" + pem_body(4)
    cases.append(("private_key", "pem_four_dashes", f"-----BEGIN PRIVATE KEY----{mark('', body)}\n-----END PRIVATE KEY----"))
    body = "MIIE" + pem_body(4)
    cases.append(("private_key", "pem_indented", "key: |\n  -----BEGIN RSA PRIVATE KEY-----\n  "
                  + mark('', body.replace("\n", "\n  ")) + "\n  -----END RSA PRIVATE KEY-----"))
    for _ in range(2):
        body = "lQOYBF" + pem_body(5) + "\n=" + b64(4)
        cases.append(("pgp_private_key", "pgp", "-----BEGIN PGP PRIVATE KEY BLOCK-----\nVersion: GnuPG v2\n\n"
                      + mark('', body) + "\n-----END PGP PRIVATE KEY BLOCK-----"))
    body = "lQdGBF" + pem_body(4)
    cases.append(("pgp_private_key", "pgp", "-----BEGIN PGP PRIVATE KEY BLOCK-----\n\n" + mark('', body)
                  + "\n-----END PGP PRIVATE KEY BLOCK-----"))
    return cases


def jwt():
    header = R.choice(["eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9", "eyJhbGciOiJSUzI1NiIsImtpZCI6IjEifQ"])
    return header + "." + "eyJ" + url(R.randint(60, 120)) + "." + url(43)


def jwt_cases():
    cases = []
    for syntax, render in [("bare", lambda t: t), ("header", lambda t: f"Authorization: Bearer {t}"),
                           ("cookie", lambda t: f"Cookie: session={t}; theme=dark"),
                           ("json", lambda t: '{"id_token": "' + t + '"}')]:
        t = jwt()
        cases.append(("jwt", syntax, render(mark("eyJ", t[3:]))))
    for _ in range(3):
        t = jwt()
        cases.append(("jwt", "wrapped", wrap_marked("eyJ", t[3:], "token: ", 60)))
    return cases



# The wider set: other providers' published formats, credential files and
# syntaxes of other tools, in values and layouts the first set does not use.
WIDER_PROVIDERS = [
    ("github_refresh", "ghr_", lambda: a(36), "GITHUB_REFRESH_TOKEN"),
    ("github_user_to_server", "ghu_", lambda: a(36), "GH_USER_TOKEN"),
    ("gitlab_trigger", "glptt-", lambda: h(40), "GITLAB_TRIGGER_TOKEN"),
    ("gitlab_feed", "glft-", lambda: url(20), "GITLAB_FEED_TOKEN"),
    ("gitlab_oauth_secret", "gloas-", lambda: h(64), "GITLAB_APP_SECRET"),
    ("slack_config", "xoxe.xoxp-", lambda: "1-" + a(146), "SLACK_CONFIG_TOKEN"),
    ("shopify_custom_app", "shpca_", lambda: h(32), "SHOPIFY_CUSTOM_APP_TOKEN"),
    ("shopify_private_app", "shppa_", lambda: h(32), "SHOPIFY_PASSWORD"),
    ("square_production", "EAAA", lambda: url(60), "SQUARE_TOKEN"),
    ("mailgun", "key-", lambda: h(32), "MAILGUN_API_KEY"),
    ("docker_org", "dckr_oat_", lambda: url(32), "DOCKER_ORG_TOKEN"),
    ("openrouter", "sk-or-v1-", lambda: h(64), "OPENROUTER_API_KEY"),
    ("anthropic_admin", "sk-ant-", lambda: "admin01-" + url(93) + "AA", "ANTHROPIC_ADMIN_KEY"),
    ("openai_admin", "sk-admin-", lambda: url(120), "OPENAI_ADMIN_KEY"),
    ("tavily", "tvly-", lambda: a(32), "TAVILY_API_KEY"),
    ("langfuse", "sk-lf-", lambda: "-".join([h(8), h(4), h(4), h(4), h(12)]), "LANGFUSE_SECRET_KEY"),
    ("firecrawl", "fc-", lambda: h(32), "FIRECRAWL_API_KEY"),
    ("jina", "jina_", lambda: a(60), "JINA_API_KEY"),
    ("sonarqube_user", "squ_", lambda: h(40), "SONAR_TOKEN"),
    ("sonarqube_project", "sqp_", lambda: h(40), "SONAR_TOKEN"),
    ("hubspot", "pat-", lambda: R.choice(["na1-", "eu1-"]) + "-".join([h(8), h(4), h(4), h(4), h(12)]),
     "HUBSPOT_ACCESS_TOKEN"),
    ("launchdarkly_sdk", "sdk-", lambda: "-".join([h(8), h(4), h(4), h(4), h(12)]), "LD_SDK_KEY"),
    ("neon", "napi_", lambda: lo(64), "NEON_API_KEY"),
    ("planetscale_password", "pscale_pw_", lambda: url(43), "DATABASE_PASSWORD"),
    ("notion_legacy", "secret_", lambda: a(43), "NOTION_API_KEY"),
    ("circleci_project", "CCIPRJ_", lambda: a(22) + "_" + h(40), "CIRCLECI_PROJECT_TOKEN"),
    ("duffel", "duffel_live_", lambda: url(43), "DUFFEL_ACCESS_TOKEN"),
    ("frameio", "fio-u-", lambda: url(64), "FRAMEIO_TOKEN"),
    ("resend", "re_", lambda: a(8) + "_" + a(24), "RESEND_API_KEY"),
    ("newrelic_insert", "NRII-", lambda: url(32).replace("-", "x").replace("_", "y")[:27], "NEW_RELIC_INSERT_KEY"),
    ("tailscale_api", "tskey-api-", lambda: a(17) + "-" + a(32), "TAILSCALE_API_KEY"),
    ("brevo_smtp", "xsmtpsib-", lambda: h(64) + "-" + a(16), "SMTP_KEY"),
    ("stripe_live_long", "sk_live_", lambda: "51" + a(97), "STRIPE_API_KEY"),
    ("paystack", "sk_live_", lambda: h(40), "PAYSTACK_SECRET_KEY"),
    ("pypi_project", "pypi-", lambda: "AgEIcHlwaS5vcmcCJ" + url(120), "PYPI_API_TOKEN"),
    ("deepseek", "sk-", lambda: h(32), "DEEPSEEK_API_KEY"),
    ("elevenlabs", "sk_", lambda: h(48), "ELEVENLABS_API_KEY"),
    # Formats without a prefix: told by the name they are given under.
    ("cloudflare_api", "", lambda: url(40), "CLOUDFLARE_API_TOKEN"),
    ("azure_devops", "", lambda: draw(BASE32, 52), "AZURE_DEVOPS_PAT"),
    ("datadog_app", "", lambda: h(40), "DD_APP_KEY"),
    ("algolia_admin", "", lambda: h(32), "ALGOLIA_ADMIN_API_KEY"),
    ("mistral", "", lambda: a(32), "MISTRAL_API_KEY"),
    ("cohere", "", lambda: a(40), "COHERE_API_KEY"),
    ("vercel", "", lambda: a(24), "VERCEL_TOKEN"),
    ("wandb", "", lambda: h(40), "WANDB_API_KEY"),
    ("gitea", "", lambda: h(40), "GITEA_TOKEN"),
    ("twitch_secret", "", lambda: lo(30), "TWITCH_CLIENT_SECRET"),
    ("mollie", "live_", lambda: a(30), "MOLLIE_API_KEY"),
]
UNPREFIXED = {"cloudflare_api", "azure_devops", "datadog_app", "algolia_admin", "mistral", "cohere", "vercel",
              "wandb", "gitea", "twitch_secret", "mollie", "deepseek", "jina", "duffel", "frameio", "firecrawl", "elevenlabs", "resend"}


# "PAT" ends a name after "_"; a camel-case or dotted name
# ("azureDevopsPat", "azure.devops.pat") hides it among the words that end
# in "pat", and is not looked for.
SNAKE_NAMED = {"azure_devops"}
CAMEL_SYNTAXES = {"go", "csharp", "json_nested", "helm_set", "java_properties"}


def wider_provider_cases():
    cases = []
    for name, prefix, body, var in WIDER_PROVIDERS:
        syntaxes = WIDER_SYNTAXES if name in UNPREFIXED else WIDER_SYNTAXES + ["bare", "chat", "log_line", "header"]
        if name in SNAKE_NAMED:
            syntaxes = [x for x in syntaxes if x not in CAMEL_SYNTAXES]
        for syntax in R.sample(syntaxes, 4):
            text = SYNTAXES[syntax](var, "\x00")
            cases.append((name, syntax, text.replace("\x00", mark(prefix, body()))))
    return cases


def wider_credential_cases():
    cases = []
    add = lambda provider, syntax, text: cases.append((provider, syntax, text))
    pw = lambda: P(R.choice([password(), plain_password()]))
    pp = lambda: P(plain_password())
    # Kubernetes secrets hold base64 of the value.
    for key in ("password", "db-password", "api-token", "client-secret"):
        value = base64.b64encode(plain_password().encode()).decode()
        add("k8s_secret", "k8s_secret_data", f"apiVersion: v1\nkind: Secret\nmetadata:\n  name: app\ntype: Opaque\ndata:\n  username: YWRtaW4=\n  {key}: {mark('', value)}")
    add("kubeconfig", "kubeconfig", f"users:\n- name: admin\n  user:\n    token: {mark('', url(48))}")
    add("kubeconfig", "kubeconfig", "users:\n- name: admin\n  user:\n    client-certificate-data: LS0tLS1CRUdJTiBDRVJUSUZJQ0FURS0tLS0t\n    client-key-data: " + mark("", "LS0tLS1CRUdJTiBSU0EgUFJJVkFURSBLRVktLS0tLQo" + b64(120)))
    # Credential files.
    add("aws_secret", "aws_credentials", f"[default]\naws_access_key_id = {mark('AKIA', u(16))}\naws_secret_access_key = {mark('', b64(40))}")
    add("aws_secret", "aws_credentials", f"[prod]\nregion=eu-central-1\naws_secret_access_key={mark('', b64(40))}")
    auth = base64.b64encode(f"ci:{plain_password()}".encode()).decode()
    add("docker_config", "docker_config_json", '{\n  "auths": {\n    "https://index.docker.io/v1/": {\n      "auth": "' + mark("", auth) + '"\n    }\n  }\n}')
    add("npm", "npmrc", f"//registry.npmjs.org/:_authToken={mark('npm_', a(36))}")
    add("npm", "npmrc", f"registry=https://npm.internal/\n//npm.internal/:_authToken={mark('', '-'.join([h(8), h(4), h(4), h(4), h(12)]))}")
    add("password", "npmrc", f"//npm.internal/:username=ci\n//npm.internal/:_password={mark('', base64.b64encode(plain_password().encode()).decode())}")
    add("pypi", "pypirc", f"[pypi]\nusername = __token__\npassword = {mark('pypi-', 'AgEIcHlwaS5vcmc' + url(80))}")
    add("password", "pypirc", f"[internal]\nrepository = https://pypi.internal/\nusername = ci\npassword = {pp()}")
    add("git_credentials", "git_credentials", f"https://anna:{mark('ghp_', a(36))}@github.com")
    add("git_credentials", "git_credentials", f"https://oauth2:{mark('glpat-', url(20))}@gitlab.example.com")
    add("password", "git_credential_fill", f"protocol=https\nhost=git.example.org\nusername=anna\npassword={pp()}")
    add("password", "gradle_properties", f"signing.keyId=24875D73\nsigning.password={pp()}\nossrhUsername=anna")
    add("password", "gradle_properties", f"ossrhPassword={pp()}")
    add("password", "maven_settings", f"<server>\n  <id>nexus</id>\n  <username>deploy</username>\n  <password>{pw()}</password>\n</server>")
    add("password", "pip_conf", f"[global]\nindex-url = https://ci:{pp()}@pypi.internal/simple")
    add("password", "proxy_env", f"export https_proxy=http://anna:{pp()}@proxy.corp:3128")
    add("password", "proxy_env", f"HTTP_PROXY=http://svc:{pp()}@10.1.2.3:8080")
    add("password", "rclone_conf", f"[nas]\ntype = sftp\nhost = nas.local\nuser = anna\npass = {pp()}")
    add("password", "fstab_cifs", f"//nas/share /mnt/share cifs username=anna,password={pp()},uid=1000 0 0")
    add("password", "smb_credentials", f"username=anna\npassword={pp()}\ndomain=CORP")
    add("password", "msmtprc", f"account default\nhost smtp.example.org\nuser anna\npassword {pp()}")
    add("password", "fetchmailrc", f"poll imap.example.org protocol IMAP user \"anna\" password \"{pp()}\"")
    add("password", "ansible_inventory", f"web01 ansible_host=10.0.0.5 ansible_user=deploy ansible_password={pp()}")
    add("password", "ansible_inventory", f"[db:vars]\nansible_become_pass={pp()}")
    add("password", "nmconnection", f"[wifi-security]\nkey-mgmt=wpa-psk\npsk={pp()}")
    # SQL.
    add("password", "sql", f"CREATE USER 'app'@'%' IDENTIFIED BY '{pp()}';")
    add("password", "sql", f"ALTER USER app WITH PASSWORD '{pp()}';")
    add("password", "sql", f"ALTER USER scott IDENTIFIED BY {pp()};")
    add("password", "sql", f"CREATE LOGIN app_login WITH PASSWORD = '{pp()}';")
    add("password", "sql", f"GRANT ALL ON shop.* TO 'shop'@'localhost' IDENTIFIED BY '{pp()}';")
    add("password", "sql", f"CREATE ROLE reporting LOGIN PASSWORD '{pp()}';")
    # Connection strings of many drivers.
    add("password", "jdbc", f"jdbc:mysql://db.internal:3306/shop?user=shop&password={pp()}&useSSL=true")
    add("password", "jdbc", f"jdbc:sqlserver://sql01.internal:1433;databaseName=crm;user=crm;password={pp()};encrypt=true")
    add("password", "jdbc", f"jdbc:oracle:thin:scott/{pp()}@db.internal:1521/ORCL")
    add("password", "odbc", f"Driver={{ODBC Driver 18 for SQL Server}};Server=sql01;Database=crm;Uid=crm;Pwd={pp()};")
    add("password", "odbc", f"DRIVER={{PostgreSQL Unicode}};SERVER=db01;PORT=5432;DATABASE=app;UID=app;PWD={pp()}")
    add("password", "adonet", f"Server=myServer;Database=myDB;User Id=myUser;Password='{pp()}';TrustServerCertificate=True")
    add("password", "adonet", f"\"ConnectionStrings\": {{ \"Default\": \"Host=db;Database=app;Username=app;Password={pp()}\" }}")
    add("password", "oracle_cli", f"sqlplus scott/{pp()}@//db.internal:1521/ORCL")
    add("password", "libpq", f"postgresql:///app?host=/var/run/postgresql&user=app&password={pp()}")
    # URLs of many schemes.
    for scheme, host in [("ssh", "bastion.example.org:22"), ("rtsp", "192.168.1.64:554/Streaming/Channels/101"),
                         ("socks5", "proxy.corp:1080"), ("smb", "nas.local/share"), ("davs", "cloud.example.org/remote.php/dav"),
                         ("imaps", "mail.example.org:993"), ("ldaps", "ldap.corp:636"), ("couchdb", "db.internal:5984"),
                         ("neo4j", "graph.internal:7687"), ("cassandra", "c1.internal:9042"), ("oracle", "db.internal:1521/ORCL"),
                         ("mariadb", "db.internal:3306/shop"), ("redis", "cache.internal:6379"), ("ws", "stream.internal/feed"),
                         ("sip", "pbx.example.org"), ("svn+ssh", "svn.example.org/repo")]:
        user = R.choice(["admin", "anna", "ops", "svc-cam"])
        add("url_password", "url_" + scheme.replace("+", "_"), f"{scheme}://{user}:{pp()}@{host}")
    add("url_password", "url_no_user", f"redis://:{pp()}@cache.internal:6379/0")
    add("url_password", "url_encoded", f"postgres://app:{P(plain_password() + '%21%40')}@db.internal/app")
    # Command lines of more tools.
    add("password", "mysql_cli", f"mysql -h db.internal -u root --password={pp()} shop")
    add("password", "mysql_cli", f"mysqldump -u backup -p'{pw()}' --all-databases > all.sql")
    add("password", "psql_env", f"PGPASSWORD={pp()} psql -h db.internal -U app app")
    add("password", "psql_env", f"PGPASSWORD='{pp()}' pg_dump -h db01 -U backup shop > shop.sql")
    add("password", "docker_login", f"echo done; docker login registry.gitlab.com -u anna -p {pp()}")
    add("password", "mongo_cli", f"mongosh --username admin --password {pp()} --authenticationDatabase admin")
    add("password", "cli_password", f"rabbitmqctl add_user app {pp()}")
    add("password", "cli_password", f"wget --user=anna --password={pp()} https://files.internal/report.pdf")
    add("password", "cli_password", f"chpasswd <<< 'anna:{pp()}'")
    add("password", "cli_password", f"echo 'deploy:{pp()}' | chpasswd")
    add("password", "cli_password", f"xfreerdp /v:10.0.0.9 /u:admin /p:{pp()}")
    add("password", "cli_password", f"git clone https://anna:{pp()}@git.example.org/team/app.git")
    add("token", "gh_cli", f"echo {mark('ghp_', a(36))} | gh auth login --with-token")
    add("token", "cli_token", f"npm config set //registry.npmjs.org/:_authToken {mark('npm_', a(36))}")
    add("token", "cli_token", f"curl -H 'PRIVATE-TOKEN: {mark('glpat-', url(20))}' https://gitlab.example.com/api/v4/projects")
    add("token", "cli_token", f"curl -H \"X-API-Key: {mark('', a(40))}\" https://api.internal/v1/status")
    add("token", "cli_token", f"http GET api.internal/v1/me \"Authorization:Token {mark('', h(40))}\"")
    add("password", "cli_password", f"vault kv put secret/app db_password={pp()}")
    # Prose in more languages, with a colon, with "is", and with neither.
    prose = [
        ("en", "wifi password {}"), ("en", "Password for the guest network {}"),
        ("en", "login: anna, password {}"), ("en", "The new password will be {} from Monday"),
        ("ru", "пароль от wifi {}"), ("ru", "Пароль для входа {}"), ("ru", "логин admin пароль {}"),
        ("uk", "пароль від wifi {}"), ("de", "WLAN-Passwort {}"), ("de", "Passwort ist {}"),
        ("de", "Das WLAN-Kennwort lautet: {}"), ("fr", "mot de passe wifi {}"), ("fr", "Le mot de passe : {}"),
        ("es", "contraseña del wifi {}"), ("es", "La clave del wifi es {}"), ("pt", "senha {}"),
        ("pt", "Senha do Wi-Fi é {}"), ("it", "password wifi {}"), ("it", "la password è {}"),
        ("nl", "wachtwoord wifi {}"), ("nl", "Wachtwoord: {}"), ("pl", "hasło do wifi {}"), ("pl", "Hasło: {}"),
        ("cs", "heslo {}"), ("tr", "wifi şifresi {}"), ("tr", "Şifre: {}"), ("sv", "lösenord {}"),
        ("da", "adgangskode: {}"), ("fi", "salasana {}"), ("ja", "パスワード {}"), ("ja", "Wi-Fiのパスワードは{}です"),
        ("zh", "wifi密码 {}"), ("zh", "密码：{}"), ("ko", "비밀번호: {}"), ("ko", "와이파이 비번 {}"),
        ("ar", "كلمة السر {}"), ("he", "הסיסמה היא {}"), ("el", "Κωδικός: {}"), ("hu", "jelszó {}"),
        ("ro", "parola wifi {}"), ("vi", "mật khẩu {}"), ("id", "kata sandi wifi {}"), ("th", "รหัสผ่าน {}"),
        ("hi", "पासवर्ड है {}"), ("fa", "رمز عبور: {}"), ("bg", "парола: {}"), ("sr", "лозинка: {}"),
        ("hr", "lozinka: {}"), ("sk", "heslo je {}"), ("lt", "slaptažodis: {}"), ("ms", "kata laluan: {}"),
    ]
    for lang, template in prose:
        add("password", "wider_prose_" + lang, template.format(P(R.choice([password(), plain_password()]))))
    return cases


def pdftotext_armour(label, body_lines, end=True):
    """A PEM block as PDF text extractors give it: one dash eaten where the
    header meets the body, the body joined to the header or split."""
    shape = R.randrange(4)
    body = "\n".join(body_lines)
    if shape == 0:
        return f"-----BEGIN {label}----" + body + (f"\n-----END {label}----" if end else "")
    if shape == 1:
        return f"----BEGIN {label}-----\n" + body + f"\n----END {label}-----"
    if shape == 2:
        return f"-----BEGIN {label}-----" + " " + " ".join(body_lines) + f" -----END {label}-----"
    return f"-----BEGIN\n{label}-----\n" + body + f"\n-----END\n{label}-----"


def wider_key_block_cases():
    cases = []
    for label, lead in [("RSA PRIVATE KEY", "MIIEowIBAAKCAQEA"), ("PRIVATE KEY", "MIIEvQIBADANBgkqhkiG9w0BAQEFAASC"),
                        ("EC PRIVATE KEY", "MHcCAQEEI"), ("OPENSSH PRIVATE KEY", "b3BlbnNzaC1rZXktdjEAAAAA"),
                        ("ENCRYPTED PRIVATE KEY", "MIIFHzBJBgkqhkiG9w0BBQ0w")]:
        lines = [lead + b64(64 - len(lead))] + [b64(64) for _ in range(4)] + [b64(R.randint(10, 50)) + "="]
        # Keep the marker around the whole body: the joins differ by shape.
        text = pdftotext_armour(label, ["\x00"])
        cases.append(("private_key", "pdftotext_pem", text.replace("\x00", mark("", "\n".join(lines)))))
        # Word keeps each line as a paragraph; a copy from a web page keeps
        # the spaces of its indentation.
        cases.append(("private_key", "indented_pem", f"    -----BEGIN {label}-----\n" + "\n".join(
            "    " + (mark("", ln) if i == 0 else mark("", ln)) for i, ln in enumerate(lines)) + f"\n    -----END {label}-----"))
        cases.append(("private_key", "crlf_pem", f"-----BEGIN {label}-----\r\n" + mark("", "\r\n".join(lines)) + f"\r\n-----END {label}-----"))
    for _ in range(3):
        lines = ["lQVYBG" + b64(58)] + [b64(64) for _ in range(5)] + ["=" + b64(4)]
        cases.append(("pgp_private_key", "pgp_pdftotext", pdftotext_armour("PGP PRIVATE KEY BLOCK", ["\x00"]).replace(
            "\x00", mark("", "\n".join(lines)))))
    lines = ["lQHYBG" + b64(58)] + [b64(64) for _ in range(4)]
    cases.append(("pgp_private_key", "pgp_comment", "-----BEGIN PGP PRIVATE KEY BLOCK-----\nComment: exported by anna\n\n"
                  + mark("", "\n".join(lines)) + "\n-----END PGP PRIVATE KEY BLOCK-----"))
    lines = ["AAAAB3NzaC1yc2EAAAADAQABAAABAQ" + b64(34)] + [b64(64) for _ in range(4)]
    cases.append(("putty", "ppk", "PuTTY-User-Key-File-3: ssh-rsa\nEncryption: none\nComment: anna\nPublic-Lines: 2\n"
                  + "AAAAB3NzaC1yc2EAAAADAQABAAABAQC\n" + b64(40) + "\nPrivate-Lines: 5\n" + mark("", "\n".join(lines))
                  + "\nPrivate-MAC: " + mark("", h(64))))
    return cases


def wider_lookalike_cases():
    look_all = []
    L = lambda cls, text: look_all.append((cls, "wider", text))
    for _ in range(6):
        L("placeholder", R.choice([
            "password=<your password>", "PASSWORD=<password>", "api_key: <YOUR_API_KEY>", "token = \"<token>\"",
            "DB_PASSWORD=changeme", "password: changeit", "admin_password = \"admin\"", "password=secret",
            "export API_KEY=your-api-key-here", "SECRET_KEY=please-change-me", "password: \"********\"",
            "token: xxxxxxxxxxxxxxxxxxxx", "password = \"\"", "GITHUB_TOKEN=ghp_xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
            "api_key = \"sk-...\"", "password=${DB_PASSWORD}", "password: %DB_PASSWORD%", "token: $(cat /run/secrets/token)",
            "password: {{ .Values.db.password }}", "password: !vault |", "secret: ENC[AES256_GCM,data:...,type:str]",
            "password = os.Getenv(\"DB_PASSWORD\")", "String password = System.getenv(\"DB_PASSWORD\");",
            "var token = Environment.GetEnvironmentVariable(\"API_TOKEN\");", "password: \"{cipher}\"",
            "ENV DB_PASSWORD=\"\"", "Environment=\"DB_PASSWORD=%d/db-password\"", "--password \"$PASSWORD\"",
            "PGPASSWORD=$PGPASS psql -h db", "mysql -u root -p", "docker login -u anna --password-stdin",
            "sshpass -f ~/.ssh/pass ssh host", "CREATE USER app IDENTIFIED BY :password;",
            "jdbc:postgresql://db:5432/app?user=app&password=${DB_PASS}", "Server=db;User Id=sa;Password=;",
            "redis://:@localhost:6379",
            "password: REDACTED", "token: [REDACTED]", "secret=****", "password: <redacted>",
            "secretKeyRef:\n  name: db\n  key: password", "valueFrom:\n  secretKeyRef:\n    name: api\n    key: token",
        ]))
    for t in ["password: <your password>", "DB_PASSWORD=changeme", "password=secret", "password: changeit",
              "password=${DB_PASSWORD}", "password: {{ .Values.db.password }}", "mysql -u root -p",
              "password: REDACTED",
              "String password = System.getenv(\"DB_PASSWORD\");", "Server=db;User Id=sa;Password=;",
              "api_key = \"sk-...\"", "token: $(cat /run/secrets/token)", "secret: ENC[AES256_GCM,data:...,type:str]",
              "export API_KEY=your-api-key-here", "SECRET_KEY=please-change-me", "--password \"$PASSWORD\"",
              "valueFrom:\n  secretKeyRef:\n    name: api\n    key: token", "Environment=\"DB_PASSWORD=%d/db-password\""]:
        L("placeholder", t)
    code = [
        "func (c *Client) SetToken(token string) { c.token = token }",
        "pub fn verify_password(hash: &str, password: &str) -> bool { argon2::verify_encoded(hash, password.as_bytes()).unwrap_or(false) }",
        "public string Password { get; set; }",
        "if (string.IsNullOrEmpty(options.ApiKey)) throw new ArgumentException(\"ApiKey\");",
        "password_field = forms.CharField(widget=forms.PasswordInput)",
        "SELECT user, authentication_string FROM mysql.user;",
        "ALTER USER app PASSWORD EXPIRE;",
        "variable \"db_password\" {\n  type      = string\n  sensitive = true\n}",
        "resource \"aws_db_instance\" \"db\" {\n  password = var.db_password\n}",
        "password = random_password.db.result",
        "Environment=\"API_TOKEN_FILE=/run/credentials/app/token\"",
        "--from-file=password=./password.txt",
        "kubectl get secret app -o jsonpath='{.data.password}' | base64 -d",
        "$token = $request->bearerToken();",
        "let token = req.headers().get(\"Authorization\")?;",
        "const { password, ...rest } = user;",
        "def rotate_token(self, token_id: int) -> None:",
        "@Value(\"${spring.datasource.password}\")\nprivate String password;",
        "spring.datasource.password=${DB_PASSWORD}",
        "token_type = \"Bearer\"",
        "grant_type=password&username=anna",
        "auth_method = password",
        "PasswordAuthentication no",
        "ChallengeResponseAuthentication no\nPubkeyAuthentication yes",
        "requirepass foobared",
        "password_encryption = scram-sha-256",
        "host all all 0.0.0.0/0 md5",
        "secret_name = \"prod/db/credentials\"",
        "aws secretsmanager get-secret-value --secret-id prod/db",
        "gpg --export-secret-keys --armor anna@example.org > private.asc",
        "ssh-keygen -t ed25519 -C anna@example.org",
        "openssl genpkey -algorithm RSA -out private.pem",
        "chmod 600 ~/.ssh/id_rsa",
        "token_endpoint: https://login.example.com/oauth2/token",
        "max_tokens=4096, temperature=0.2",
        "password_min_length: 14\npassword_history: 24",
    ]
    for t in code:
        L("code", t)
    for _ in range(25):
        L("hash", R.choice([
            f"commit {h(40)}\nAuthor: Anna <anna@example.org>", f"Merge: {h(7)} {h(7)}",
            f"sha1sum: {h(40)}", f"SHA256 ({lo(6)}.iso) = {h(64)}", f"blake2b-256: {h(64)}",
            f"\"sha\": \"{h(40)}\"", f"checksum: sha256:{h(64)}", f"etag: W/\"{h(32)}\"",
            f"pip install pkg==1.2.3 --hash=sha256:{h(64)}", f"{h(64)}  linux-amd64.tar.gz",
            f"docker pull nginx@sha256:{h(64)}", f"Key fingerprint = {' '.join(h(4).upper() for _ in range(10))}",
            f"SHA256:{b64(43)} anna@laptop (ED25519)", f"object {h(40)}\ntype commit",
            f"ipfs://bafybei{draw('abcdefghijklmnopqrstuvwxyz234567', 52)}",
        ]))
    for _ in range(12):
        uid = "-".join([h(8), h(4), "4" + h(3), R.choice("89ab") + h(3), h(12)])
        L("uuid", R.choice([f"UUID={uid} / ext4 defaults 0 1", f"correlation-id: {uid}", f"<guid>{uid}</guid>",
                            f"[Guid(\"{uid.upper()}\")]", f"tenant_id = \"{uid}\"", f"subscription: {uid}",
                            f"client_id: {uid}", f"\"requestId\":\"{uid}\""]))
    for _ in range(8):
        L("base64_image", R.choice([
            f"![logo](data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAA{b64(R.randint(200, 400))}=)",
            f"<img alt=\"x\" src=\"data:image/webp;base64,UklGR{b64(R.randint(100, 300))}\"/>",
            f"icon: data:image/svg+xml;base64,PHN2ZyB4bWxucz0i{b64(R.randint(80, 200))}",
            f"font-src: url(data:font/woff2;base64,d09GMgABAAAAA{b64(R.randint(200, 300))}) format('woff2');",
        ]))
    for _ in range(30):
        L("numbers", R.choice([
            f"-rw-r--r-- 1 anna staff {d(R.randint(6, 10))} Jun {R.randint(1, 28)} 14:{R.randint(10, 59)} backup.tar.gz",
            f"Total: {d(4)}.{d(2)} EUR, invoice {u(3)}-{d(6)}", f"Lotto: {' '.join(str(R.randint(1, 49)) for _ in range(6))}",
            f"OID 1.3.6.1.4.1.{d(5)}.{R.randint(1, 9)}.{R.randint(1, 99)}", f"ISBN 978-{R.randint(0, 9)}-{d(3)}-{d(5)}-{R.randint(0, 9)}",
            f"ISSN 0{d(3)}-{d(3)}X", f"Lat {R.uniform(-90, 90):.6f}, Lon {R.uniform(-180, 180):.6f}",
            f"Order #{d(10)} placed on 2026-{R.randint(1, 12):02d}-{R.randint(1, 28):02d}",
            f"version {R.randint(1, 9)}.{R.randint(0, 99)}.{R.randint(0, 999)}.{d(5)}", f"build-{d(8)}-{h(7)}",
            f"{R.randint(1, 28)}.{R.randint(1, 12)}.2026 {R.randint(0, 23)}:{R.randint(10, 59)}",
            f"timestamp={d(13)}", f"size: {d(9)} bytes ({R.randint(1, 999)} MB)", f"Eurojackpot {' '.join(str(R.randint(1, 50)) for _ in range(5))} + {R.randint(1, 12)} {R.randint(1, 12)}",
            f"EAN 40{d(11)}", f"Serial No. {u(4)}-{u(4)}-{u(4)}", f"Case ID: {u(2)}{d(8)}",
            f"Ticket {u(4)}-{d(5)}", f"inode {d(8)} links 1", f"MAC 3c:22:fb:{h(2)}:{h(2)}:{h(2)}",
        ]))
    for _ in range(20):
        L("ids", R.choice([
            f"ami-0{h(16)}", f"i-0{h(16)}", f"vpc-{h(17)}", f"sg-0{h(16)}",
            f"projects/{lo(10)}-{d(6)}/secrets/db-password/versions/latest",
            f"arn:aws:secretsmanager:eu-west-1:{d(12)}:secret:prod/db-{a(6)}",
            f"/subscriptions/{'-'.join([h(8), h(4), h(4), h(4), h(12)])}/resourceGroups/rg-prod",
            f"ocid1.instance.oc1.eu-frankfurt-1.{lo(60)}", f"pi_{a(24)}", f"evt_{a(24)}", f"price_{a(24)}",
            f"youtube.com/watch?v={url(11)}&t={R.randint(1, 999)}s", f"https://drive.google.com/file/d/{url(33)}/view",
            f"https://www.figma.com/file/{a(22)}/Design", f"https://gist.github.com/anna/{h(32)}",
            f"https://web.archive.org/web/2026{d(10)}/https://example.com/", f"session_{lo(8)}.log",
            f"/var/lib/docker/overlay2/{h(64)}/diff", f"node_modules/.pnpm/react@18.3.1/node_modules/react",
            f"Content-Security-Policy: script-src 'nonce-{b64(22)}=='",
        ]))
    prose = [
        "wifi password on the sticker under the router", "Das Passwort steht auf dem Zettel.",
        "пароль от wifi на роутере", "пароль от почты не помню", "mot de passe wifi sur la box",
        "contraseña del wifi en la etiqueta", "senha do wifi está no roteador", "password wifi scritta sul modem",
        "hasło do wifi jest na routerze", "wifi şifresi modemin altında", "パスワードは管理者に聞いてください",
        "wifi密码在路由器背面", "비밀번호는 관리자에게 문의하세요", "the password is correct horse battery staple",
        "password expires in 14 days", "Password changed successfully", "Passwort erfolgreich geändert",
        "Your one-time password expires in 10 minutes", "Use a password manager like KeePassXC",
        "Password: the usual one", "пароль: обычный", "Kennwort: wie immer", "senha: a mesma de sempre",
        "heslo je stejné jako minule", "salasana on sama kuin ennen", "the token is valid for 3600 seconds",
        "the password for the guest network is printed on the card", "contraseña: la misma que el año pasado",
        "Reset link: https://example.com/reset?lang=en", "Enter the 6-digit code from your authenticator app",
    ]
    for t in prose:
        L("prose", t)
    return look_all


LOOKALIKES = []


def look(cls, syntax, text):
    LOOKALIKES.append((cls, syntax, text))


def lookalike_cases():
    code = [
        "password = request.form['password']",
        "if len(password) < 12:\n    raise ValueError('password too short')",
        "token = get_token(user)\nheaders = {'Authorization': f'Bearer {token}'}",
        "const apiKey = process.env.API_KEY;",
        "private String password;\npublic void setPassword(String password) { this.password = password; }",
        "def check_password(plain: str, hashed: bytes) -> bool:\n    return bcrypt.checkpw(plain.encode(), hashed)",
        "<input type=\"password\" name=\"password\" autocomplete=\"current-password\">",
        "struct Config {\n    token: Option<String>,\n    password: String,\n}",
        "{\"password\": null, \"token\": \"\"}",
        "api_key = None  # set in settings_local.py",
        "SECRET_KEY = os.environ['DJANGO_SECRET_KEY']",
        "TOKEN_URL = \"https://oauth2.googleapis.com/token\"",
        "auth: { type: 'basic', realm: 'admin' }",
        "if (!token) { return res.status(401).json({ error: 'missing token' }); }",
        "password_hash = hashlib.sha256(password.encode()).hexdigest()",
        "let secret = vault.read(\"secret/data/app\")?;",
        "$password = Read-Host -AsSecureString",
        "export GITHUB_TOKEN=$(gh auth token)",
        "PASSWORD_MIN_LENGTH = 12\nPASSWORD_REQUIRE_SYMBOL = True",
        "curl -u \"$USER:$PASS\" https://api.internal/v1/jobs",
        "client = Client(api_key=settings.API_KEY)",
        "<add key=\"SmtpPassword\" value=\"\" />",
        "<password></password>",
        "define('DB_PASSWORD', getenv('DB_PASSWORD'));",
        "$secure = ConvertTo-SecureString $env:ADMIN_PW -AsPlainText -Force",
        "sshpass -p \"$SSHPASS\" ssh deploy@host",
        "aws configure set region eu-west-1",
        "vault login -method=oidc",
        "huggingface-cli login",
        "docker login --username ci --password-stdin ghcr.io",
        "mysql -u root -p shop",
        "for token in tokens:\n    print(token.kind, token.text)",
        "tokenizer = AutoTokenizer.from_pretrained('bert-base-uncased')",
        "public_key = key.public_key().public_bytes(encoding, fmt)",
        "const passwordInput = document.querySelector('#password');",
        "@app.route('/reset-password/<token>')",
        "psk=\"$WIFI_PSK\"",
        "secret_key_base: <%= ENV[\"SECRET_KEY_BASE\"] %>",
        "machine api.example.org login deploy password $NETRC_PASSWORD",
        "keytool -list -keystore a.jks",
    ]
    for t in code:
        look("code", "code", t)
    for _ in range(12):
        look("code", "code", R.choice([
            f"function hash{R.randint(1, 99)}(password) {{ return crypto.createHash('sha256').update(password).digest('hex'); }}",
            f"user.set_password(form.cleaned_data['password{R.randint(1, 2)}'])",
            f"assert token.expires_at > now, 'token {R.randint(1, 9)} expired'",
            f"SELECT id, password_hash, created_at FROM users WHERE id = {R.randint(1, 9999)};",
            f"password_reset_timeout = {R.randint(1, 72)} * 3600",
            f"tokens_per_second = {R.randint(10, 900)}.{R.randint(0, 9)}",
        ]))
    for _ in range(20):
        look("hash", "changelog", R.choice([
            f"* Fixed crash on resume ({h(7)})\n* Bumped deps (commit {h(40)})",
            f"v{R.randint(1, 9)}.{R.randint(0, 30)}.{R.randint(0, 9)}: merged {h(40)} into main",
            f"sha256: {h(64)}  fenx-{R.randint(1, 3)}.{R.randint(0, 9)}.tar.gz",
            f"md5sum {h(32)}  backup.tar",
            f"\"integrity\": \"sha512-{b64(86)}==\"",
            f"FROM node:20-alpine@sha256:{h(64)}",
            f"Reverts commit {h(40)}. See #{R.randint(100, 9999)}.",
            f"git cherry-pick {h(40)}",
        ]))
    for _ in range(4):
        look("hash", "whole", h(40))
        look("hash", "whole", h(64))
    for _ in range(15):
        uid = "-".join([h(8), h(4), "4" + h(3), R.choice("89ab") + h(3), h(12)])
        look("uuid", R.choice(["whole", "log", "json"]), R.choice([
            uid, f"request_id={uid} status=200 duration_ms={R.randint(1, 900)}",
            '{"id": "' + uid + '", "type": "order"}', f"trace {uid} finished"]))
    urls = ["www.bbc.co.uk/news/world-europe-" + d(8), "https://github.com/octo-org/octo-repo/blob/main/src/lib.rs#L" + d(3),
            "https://www.youtube.com/watch?v=" + url(11), "https://docs.google.com/document/d/" + url(44) + "/edit",
            "https://en.wikipedia.org/wiki/Public-key_cryptography", "s3://logs-prod-eu/2026/06/11/app-" + d(6) + ".log.gz",
            "https://example.com/reset-password?step=2&lang=en", "https://api.internal/v1/tokens?page=2&per_page=50",
            "https://shop.example.com/products/blue-ocean-t-shirt-" + d(5), "www.lemonde.fr/politique/article/2026/06/11/une-reforme_" + d(7) + "_823448.html",
            "https://cdn.example.net/assets/app-" + h(8) + ".min.js", "https://user@git.example.org/team/app.git",
            "medium.com/@anna/how-we-rotate-api-keys-" + h(12), "https://www.amazon.de/dp/B0" + u(8),
            "https://hooks.example.com/services/build/notify", "https://discord.com/channels/" + d(18) + "/" + d(18)]
    for t in urls:
        look("url", "whole", t)
    for _ in range(14):
        look("url", "prose", R.choice([
            f"see www.bbc.co.uk/news/world-europe-{d(8)} for the story",
            f"the docs are at https://docs.example.com/v{R.randint(1, 5)}/auth/tokens#rotation",
            f"PR: https://github.com/org/app/pull/{d(4)}/files",
            f"mirror: https://mirror.example.org/debian/pool/main/o/openssl/openssl_3.0.{R.randint(1, 15)}-1_amd64.deb",
            f"https://www.bbc.com/sport/football/{d(8)}",
            f"www.nytimes.com/2026/06/{R.randint(10, 28)}/technology/password-managers-{d(4)}.html",
        ]))
    for _ in range(10):
        look("base64_image", "data_uri", R.choice([
            f"<img src=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAA{b64(R.randint(150, 300))}==\">",
            f"background: url(data:image/gif;base64,R0lGODlhAQABAIAAAP{b64(R.randint(60, 120))}=);",
            f"data:image/jpeg;base64,/9j/4AAQSkZJRgABAQ{b64(R.randint(200, 400))}",
        ]))
    for _ in range(15):
        look("version", R.choice(["whole", "prose"]), R.choice([
            f"v{R.randint(1, 9)}.{R.randint(0, 40)}.{R.randint(0, 9)}-rc.{R.randint(1, 5)}+build.2026061{R.randint(0, 9)}",
            f"openssl {R.randint(1, 3)}.{R.randint(0, 2)}.{R.randint(1, 15)} (built {R.randint(1, 28)} Jun 2026)",
            f"Upgraded react-dom from 18.{R.randint(0, 3)}.{R.randint(0, 9)} to 19.{R.randint(0, 2)}.{R.randint(0, 9)}",
            f"libfoo.so.{R.randint(1, 9)}.{R.randint(0, 99)}.{R.randint(0, 999)}",
            f"python3.{R.randint(8, 13)}-venv_3.{R.randint(8, 13)}.{R.randint(0, 9)}-1+deb12u{R.randint(1, 3)}_amd64",
        ]))
    prose = [
        "Reset your password with the link below.", "The password must be at least 12 characters long.",
        "Your password is case-sensitive.", "password: see the 1Password entry \"prod db\"",
        "Please enter your password:", "the wifi password is on the fridge", "the password is in the vault",
        "I forgot my password again", "password is required", "Password: (ask Anna)",
        "Le mot de passe est trop court.", "Mot de passe oublié ?", "La contraseña es incorrecta.",
        "¿Olvidaste tu contraseña?", "Passwort vergessen?", "Das Passwort muss mindestens 12 Zeichen haben.",
        "Неверный пароль.", "Пароль должен содержать не менее 8 символов.", "パスワードを忘れた場合",
        "パスワードは8文字以上です", "请输入密码", "密码错误", "비밀번호를 입력하세요", "Esqueceu a senha?",
        "A senha deve ter pelo menos 8 caracteres.", "Hasło jest nieprawidłowe.", "Het wachtwoord is verlopen.",
        "La password è scaduta.", "Şifrenizi mi unuttunuz?", "Lösenordet är för kort.",
        "API key rotation is due next week.", "The token economy is a behaviour therapy.",
        "She was the bearer of bad news.", "basic income experiments in Finland",
        "Our auth flow uses PKCE and short-lived tokens.", "secret santa: draw names on Friday",
        "Top secret: the cake is chocolate.", "token: (generated at deploy time)",
        "password: ********", "password: <your-password>", "token = \"YOUR_API_TOKEN_HERE\"",
        "api_key: ${API_KEY}", "DB_PASSWORD=changeme", "password = \"xxxxxxxxxx\"",
        "client_secret: {{ vault_client_secret }}", "Authorization: Bearer <token>",
        "export AWS_SECRET_ACCESS_KEY=wJalrXUtnFEMI/K7MDENG/bPxRfiCY" + "EXAMPLEKEY",
        "AKIAIOSFODNN7" + "EXAMPLE", "sk_test_" + "x" * 24, "password: password", "the password is password",
        "wifi: guest network, no password", "mot de passe : voir le coffre",
        "contraseña: la de siempre", "Пароль: спросите у Анны", "パスワード：管理者に確認してください",
        "senha: pergunte ao suporte", "Passwort: siehe Tresor", "the password is the same as last year",
        "password reset tokens expire after 24 hours", "--password-stdin reads the password from standard input",
        "Use -p to be asked for the password.", "curl -u user https://example.com/ asks for the password",
    ]
    for t in prose:
        look("prose", "prose", t)
    misc = [
        lambda: f"Tracking: 1Z{u(16)}", lambda: "IBAN GB82 WEST 1234 5698 7654 32",
        lambda: f"0x{h(40)}", lambda: "bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq",
        lambda: f"ORD-2026-06-{R.randint(10, 28)}-{d(6)}", lambda: f"IMG_2026061{R.randint(0, 9)}_{d(6)}.jpg",
        lambda: f"report_final_v{R.randint(2, 9)} ({R.randint(1, 3)}).docx", lambda: f"css-{lo(7)} r-{lo(7)}",
        lambda: "class=\"flex items-center justify-between px-4 py-2 text-sm font-medium\"",
        lambda: f"feature/JIRA-{d(4)}-add-login-form", lambda: f"ghcr.io/acme/api:{R.randint(1, 9)}.{R.randint(0, 20)}.{R.randint(0, 9)}",
        lambda: f"api-{h(9)}-{lo(5)}", lambda: f"arn:aws:iam::{d(12)}:role/deploy-{lo(6)}",
        lambda: f"UA-{d(8)}-{R.randint(1, 9)}", lambda: f"ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAI{b64(43)} anna@laptop",
        lambda: f"-----BEGIN PUBLIC KEY-----\nMIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEA{b64(20)}\n{b64(64)}\n-----END PUBLIC KEY-----",
        lambda: f"-----BEGIN CERTIFICATE-----\nMIIDdzCCAl+gAwIBAgIE{b64(44)}\n{b64(64)}\n-----END CERTIFICATE-----",
        lambda: f"Content-MD5: {b64(22)}==", lambda: f"C0{u(7)} U0{u(7)}", lambda: f"#{h(6)}",
        lambda: f"/home/anna/.ssh/id_ed25519", lambda: f"C:\\Users\\anna\\AppData\\Local\\Temp\\{lo(8)}.tmp",
        lambda: f"ISBN 978-0-306-40615-7", lambda: f"Order {u(3)}-{d(4)}-{u(4)} shipped",
        lambda: f"{d(2)}:{d(2)}:{d(2)} job finished in {R.randint(1, 99)}s",
        lambda: f"a.b=function(c){{return c+{R.randint(1, 9)}}};var d=e.f(\"g\");",
        lambda: f"pk_live_{a(24)} is the publishable key shown in the browser"[:0] + f"font-family: 'Inter var', sans-serif;",
        lambda: f"E-mail anna.schmidt{R.randint(1, 99)}@example.org for access",
        lambda: f"build {d(5)} on runner ci-{lo(6)}-{d(2)} passed",
        lambda: f"lorem ipsum dolor sit amet, consectetur adipiscing elit {R.randint(1, 99)}",
        lambda: f"The quick brown fox jumps over the lazy dog {R.randint(1, 999)} times",
        lambda: f"Meeting notes {R.randint(1, 28)}/06: token budget for the LLM pilot is {R.randint(1, 9)}M per day",
        lambda: f"npm install @scope/pkg@{R.randint(1, 9)}.{R.randint(0, 9)}.{R.randint(0, 9)} --save-exact",
        lambda: f"user_id={d(9)}&session_start={d(10)}",
        lambda: f"{d(9)}:{d(6)} is the ratio from the census",
        lambda: f"magnet:?xt=urn:btih:{h(40)}&dn=debian-12.iso",
        lambda: f"<svg viewBox=\"0 0 24 24\"><path d=\"M12 2L2 7l10 5 10-5-10-5z\"/></svg>",
        lambda: f"SHA1 fingerprint: {':'.join(h(2).upper() for _ in range(20))}",
        lambda: f"Sentry event {h(32)} captured",
        lambda: f"Stripe charge ch_{a(24)} refunded",
        lambda: f"customer cus_{a(14)} updated",
        lambda: f"Slack channel C{u(10)} archived",
    ]
    while len(LOOKALIKES) < 320:
        t = R.choice(misc)()
        look("misc", "misc", t)
    return LOOKALIKES


def main():
    out = sys.argv[1]
    secrets = (provider_cases() + credential_cases() + pem_cases() + jwt_cases() + wider_provider_cases()
               + wider_credential_cases() + wider_key_block_cases())
    write_rows(f"{out}/secrets.tsv", secrets, "# provider\tsyntax\ttext: [[public|private]] marks each credential")
    write_rows(f"{out}/lookalikes.tsv", lookalike_cases() + wider_lookalike_cases(), "# class\tsyntax\ttext: no credential")

if __name__ == "__main__":
    main()
