#!/usr/bin/env python3
"""Writes the labelled secret corpus: generated credentials (never real ones)
of many providers in the syntaxes people paste them in, and look-alikes:
ordinary text that looks like a secret and holds none.

    make_corpus.py OUT_DIR [SEED]

writes OUT_DIR/secrets.tsv and OUT_DIR/lookalikes.tsv, one case a line:
"provider-or-class<TAB>syntax<TAB>text". In a secret case each credential is
written [[public|private]]: the published prefix that a mask may show, and
the part that must never be readable. Fields write a line feed, a tab and a
backslash as \\n, \\t and \\\\. The same seed always gives the same corpus.
"""
import base64
import random
import string
import sys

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


def esc(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def mark(public, private):
    return "[[" + public + "|" + private + "]]"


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


TOKEN_SYNTAXES = [
    ("bare", lambda v, t: t),
    ("dotenv", lambda v, t: f"{v}={t}"),
    ("shell_export", lambda v, t: f'export {v}="{t}"'),
    ("json", lambda v, t: '{"name": "deploy", "' + v.lower() + '": "' + t + '", "region": "eu-west-1"}'),
    ("yaml", lambda v, t: f"env:\n  - name: {v}\n    value: {t}\n  - name: LOG_LEVEL\n    value: info"),
    ("log_line", lambda v, t: f"2026-06-11 14:23:01,512 DEBUG client: using credential {t} for upload"),
    ("chat", lambda v, t: R.choice([f"here you go: {t} (rotate it after the demo)",
                                    f"try it with {t} and tell me if the upload works",
                                    f"new one is {t}, the old one is revoked",
                                    f"Hey, I pasted the wrong thing earlier, use {t} instead."])),
    ("header", lambda v, t: f"Authorization: Bearer {t}"),
    ("cli_flag", lambda v, t: R.choice([f"deploy-tool push --token {t} --env prod",
                                        f"./upload.sh --api-key={t} build/app.zip",
                                        f"ci-runner register --secret '{t}'"])),
    ("python", lambda v, t: f'client = Client(api_key="{t}", timeout=30)'),
    ("javascript", lambda v, t: f"const client = new Client({{ token: '{t}' }});"),
    ("toml", lambda v, t: f'[auth]\n{v.lower()} = "{t}"\nretries = 3'),
    ("xml_element", lambda v, t: f"<config>\n  <{v.lower()}>{t}</{v.lower()}>\n</config>"),
    ("typographic_quotes", lambda v, t: f"Use the key “{t}” for the new workspace."),
    ("ini", lambda v, t: f"[service]\nendpoint = https://api.internal/v2\n{v.lower()} = {t}"),
]


# Formats without a prefix of their own are told by the name the value is
# given under; a bare one is a random string like any other.
NEEDS_CONTEXT = {"discord_bot"}
NAMED_SYNTAXES = {"dotenv", "shell_export", "json", "yaml", "toml", "xml_element", "ini"}


def provider_cases():
    cases = []
    for name, prefix, body, var in PROVIDERS:
        syntaxes = TOKEN_SYNTAXES
        if name in NEEDS_CONTEXT:
            syntaxes = [(s, r) for s, r in TOKEN_SYNTAXES if s in NAMED_SYNTAXES]
        picks = R.sample(syntaxes, 4)
        for syntax, render in picks:
            private = body()
            text = render(var, "\x00")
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
        syntax = R.choice(["dotenv", "yaml", "json", "python"])
        text = {"dotenv": f"{key.upper()}={mark('', value)}",
                "yaml": f"{key}: {mark('', value)}",
                "json": '{"' + key + '": "' + mark('', value) + '"}',
                "python": f"{key.upper()} = '{mark('', value)}'"}[syntax]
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
    secrets = provider_cases() + credential_cases() + pem_cases() + jwt_cases()
    with open(f"{out}/secrets.tsv", "w", encoding="utf-8") as f:
        f.write("# provider\tsyntax\ttext: [[public|private]] marks each credential\n")
        for provider, syntax, text in secrets:
            f.write(f"{provider}\t{syntax}\t{esc(text)}\n")
    with open(f"{out}/lookalikes.tsv", "w", encoding="utf-8") as f:
        f.write("# class\tsyntax\ttext: no credential\n")
        for cls, syntax, text in lookalike_cases():
            f.write(f"{cls}\t{syntax}\t{esc(text)}\n")


if __name__ == "__main__":
    main()
