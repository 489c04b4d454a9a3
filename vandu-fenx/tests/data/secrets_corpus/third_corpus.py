#!/usr/bin/env python3
"""Writes a third labelled secret corpus, made apart from the other two: the
configuration languages, package-manager and cloud-tool files, CI files,
connection strings and service URLs that hold credentials, command lines of
database, archive, key and deployment tools, calls in code that pass a
credential, token formats of further providers, passwords in prose and chat
in many languages and word orders, and credentials as document extraction
cuts them. Look-alikes are the values that sit in the same places and are no
secret: digests, identifiers, public keys, placeholders and samples. Values
are generated, never real credentials.

    third_corpus.py OUT_DIR [SEED]

writes OUT_DIR/secrets.tsv and OUT_DIR/lookalikes.tsv:
"provider-or-class<TAB>syntax<TAB>text", each credential written
[[public|private]] (the published prefix a mask may show, then the part that
must never be readable); \\n, \\r, \\t and \\\\ escape a field.
"""
import base64
import hashlib
import random
import string
import sys
import uuid as uuidlib

from corpus_tsv import mark, write_rows

R = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 330331)

UP = string.ascii_uppercase
LO = string.ascii_lowercase
DG = string.digits
AN = UP + LO + DG
HX = "0123456789abcdef"
B64 = AN + "+/"
URLSAFE = AN + "-_"
B36 = LO + DG
B58 = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz"
# Characters people put in passwords that no syntax below has to escape.
PW_SIGNS = "!#$%*+-.=?@^_~"
# A generated value holding one of these reads as a sample, not a secret.
SAMPLE_WORDS = ("example", "test", "dummy", "your", "xxx", "sample", "change", "replace", "redact", "fake",
                "token", "secret", "pass", "key", "demo", "placeholder", "insert")

SECRETS = []
LOOKALIKES = []


def clean(s):
    low = s.lower()
    return not any(w in low for w in SAMPLE_WORDS)


def draw(alphabet, n, mixed=True):
    """n characters of the alphabet; with `mixed`, at least one digit and one
    letter when the alphabet has both."""
    has_digits = any(c in DG for c in alphabet)
    has_letters = any(c in string.ascii_letters for c in alphabet)
    while True:
        s = "".join(R.choice(alphabet) for _ in range(n))
        if not clean(s):
            continue
        if mixed and n >= 8 and has_digits and has_letters:
            if not (any(c.isdigit() for c in s) and any(c.isalpha() for c in s)):
                continue
        return s


def hexs(n):
    return draw(HX, n)


def b64(nbytes):
    while True:
        s = base64.b64encode(bytes(R.getrandbits(8) for _ in range(nbytes))).decode()
        if clean(s):
            return s


def b64url(nbytes):
    return b64(nbytes).replace("+", "-").replace("/", "_").rstrip("=")


def uuid():
    return str(uuidlib.UUID(int=R.getrandbits(128), version=4))


WORDS = ["Maple", "Tiger", "Harbor", "Copper", "Violet", "Falcon", "River", "Cactus", "Nimbus", "Orchid",
         "Granite", "Meadow", "Walnut", "Pepper", "Saturn", "Velvet", "Juniper", "Quartz", "Ember", "Lantern",
         "Otter", "Basalt", "Comet", "Fjord", "Mango", "Pixel", "Rocket", "Summit", "Thistle", "Zephyr"]


def password(signs=PW_SIGNS):
    """A password as people make them: words, digits and a sign, or a random
    run from a generator."""
    while True:
        shape = R.randrange(4)
        if shape == 0:
            s = R.choice(WORDS) + R.choice(signs) + R.choice(WORDS).lower() + str(R.randrange(10, 9999))
        elif shape == 1:
            s = R.choice(WORDS) + str(R.randrange(100, 99999)) + R.choice(signs)
        elif shape == 2:
            s = draw(AN + signs, R.randrange(12, 21))
        else:
            s = draw(LO, 4) + R.choice(signs) + draw(UP + DG, 4) + R.choice(signs) + draw(AN, 4)
        if clean(s) and any(c.isdigit() for c in s) and any(c.isalpha() for c in s):
            return s


def url_password():
    return password(signs="-._~!*")


def m(value, public=""):
    return mark(public, value)


def secret(kind, syntax, text):
    # Every "[[" opens a marked credential that a "|" splits.
    assert "[[" in text and text.count("[[") == text.count("]]"), text
    for part in text.split("[[")[1:]:
        assert "|" in part.split("]]")[0], text
    SECRETS.append((kind, syntax, text))


def lookalike(kind, syntax, text):
    assert "[[" not in text, text
    LOOKALIKES.append((kind, syntax, text))


# ---------------------------------------------------------------- providers
# Token formats as their services publish them: a prefix (kept visible), an
# alphabet and a length, and the variable people keep them in.
def crc_b62(payload):
    import zlib
    n = zlib.crc32(payload.encode()) & 0xFFFFFFFF
    out = ""
    alphabet = DG + UP + LO
    while n:
        n, r = divmod(n, 62)
        out = alphabet[r] + out
    return out.rjust(6, "0")


def provider_values():
    ulid = "0123456789abcdefghjkmnpqrstvwxyz"
    rows = [
        ("aws_session_token", "IQoJb3JpZ2luX2Vj", b64(300).rstrip("="), "AWS_SESSION_TOKEN"),
        ("aws_session_token", "FwoGZXIvYXdzE", b64(240).rstrip("="), "aws_session_token"),
        ("docker_swarm_token", "SWMTKN-1-", draw(B36, 50) + "-" + draw(B36, 25), "SWARM_JOIN_TOKEN"),
        ("salesforce_token", "00D", draw(AN, 12) + "!AQ" + draw(AN + "._", 96), "SF_ACCESS_TOKEN"),
        ("woocommerce_key", "ck_", hexs(40), "WC_CONSUMER_KEY"),
        ("woocommerce_secret", "cs_", hexs(40), "WC_CONSUMER_SECRET"),
        ("instagram_token", "IGQV", draw(URLSAFE, 150), "INSTAGRAM_ACCESS_TOKEN"),
        ("pinterest_token", "pina_", draw(AN, 96), "PINTEREST_TOKEN"),
        ("posthog_personal_key", "phx_", draw(AN, 43), "POSTHOG_PERSONAL_API_KEY"),
        ("clickup_token", "pk_", str(R.randrange(10**7, 10**8)) + "_" + draw(UP + DG, 32), "CLICKUP_TOKEN"),
        ("trello_token", "ATTA", hexs(64) + draw("0123456789ABCDEF", 8), "TRELLO_TOKEN"),
        ("mercadopago_token", "APP_USR-", "%016d-%06d-%s-%09d" % (R.randrange(10**15, 10**16),
                                                                   R.randrange(10**5, 10**6), hexs(32),
                                                                   R.randrange(10**8, 10**9)),
         "MP_ACCESS_TOKEN"),
        ("midtrans_key", "Mid-server-", draw(URLSAFE, 24), "MIDTRANS_SERVER_KEY"),
        ("midtrans_key", "SB-Mid-server-", draw(URLSAFE, 24), "MIDTRANS_SERVER_KEY"),
        ("xendit_key", "xnd_production_", draw(AN, 60), "XENDIT_SECRET_KEY"),
        ("xendit_key", "xnd_development_", draw(AN, 60), "XENDIT_SECRET_KEY"),
        ("paddle_key", "pdl_live_apikey_", draw(ulid, 26) + "_" + draw(AN, 22) + "_" + draw(AN, 3),
         "PADDLE_API_KEY"),
        ("paddle_key", "pdl_sdbx_apikey_", draw(ulid, 26) + "_" + draw(AN, 22) + "_" + draw(AN, 3),
         "PADDLE_API_KEY"),
        ("akamai_token", "akab-", draw(B36, 16) + "-" + draw(B36, 16), "AKAMAI_CLIENT_TOKEN"),
        ("scaleway_key", "SCW", draw(UP + DG, 17), "SCW_ACCESS_KEY"),
        ("backblaze_key", "K00", str(R.randrange(1, 6)) + draw(AN, 27), "B2_APPLICATION_KEY"),
        ("sonarqube_token", "sqa_", hexs(40), "SONAR_TOKEN"),
        ("zoho_token", "1000.", hexs(32) + "." + hexs(32), "ZOHO_REFRESH_TOKEN"),
        ("intercom_token", "dG9rOj", base64.b64encode(("%s:%s:1:0" % (uuid(), uuid())).encode()).decode()[6:],
         "INTERCOM_ACCESS_TOKEN"),
        ("deepseek_key", "sk-", hexs(32), "DEEPSEEK_API_KEY"),
        ("stability_key", "sk-", draw(AN, 48), "STABILITY_API_KEY"),
        ("together_key", "tgp_v1_", draw(URLSAFE, 43), "TOGETHER_API_KEY"),
        ("fireworks_key", "fw_", draw(AN, 24), "FIREWORKS_API_KEY"),
        ("honeycomb_key", "hcaik_", draw(B36, 58), "HONEYCOMB_API_KEY"),
        ("infisical_token", "st.", uuid() + "." + hexs(32) + "." + hexs(32), "INFISICAL_TOKEN"),
        ("azure_devops_pat", "", draw(AN, 52) + "JQQJ99" + draw(AN, 1) + "A" + draw(AN, 16) + "AZDO" +
         draw(AN, 4), "AZURE_DEVOPS_EXT_PAT"),
        ("bitcoin_xprv", "xprv", "9s21ZrQH143K" + draw(B58, 95), "WALLET_XPRV"),
        ("gitlab_token", "glffct-", draw(URLSAFE, 20), "GITLAB_FEATURE_FLAGS_TOKEN"),
        ("github_token", "ghp_", None, "GH_TOKEN"),
        ("django_secret_key", "django-insecure-", draw(LO + DG + "!@#$%^&*(-_=+)", 50), "DJANGO_SECRET_KEY"),
        ("laravel_app_key", "base64:", b64(32), "APP_KEY"),
    ]
    out = []
    for kind, prefix, rest, var in rows:
        if rest is None:  # GitHub's classic tokens end in a CRC-32 of the rest, in base 62
            body = draw(AN, 30)
            rest = body + crc_b62(prefix + body)
        out.append((kind, prefix, rest, var))
    return out


TOLD_BY_PLACE = {"st."}


def providers():
    """Each new format alone on a line, in an environment file and in a
    place of its own."""
    shapes = [
        ("bare", lambda p, r, v: mark(p, r)),
        ("dotenv", lambda p, r, v: "%s=%s" % (v, mark(p, r))),
        ("yaml", lambda p, r, v: "service:\n  %s: \"%s\"" % (v.lower(), mark(p, r))),
        ("shell_export", lambda p, r, v: "export %s='%s'" % (v, mark(p, r))),
        ("sentence", lambda p, r, v: "I rotated it yesterday, the new one is %s so update the vault" % mark(p, r)),
    ]
    for kind, prefix, rest, var in provider_values():
        for syntax, shape in R.sample(shapes, 3):
            # A format without any prefix is only told by where it stands,
            # and so is one whose prefix ordinary text is full of
            # (Infisical's "st." is in every "1st." and "test.").
            if (not prefix or prefix in TOLD_BY_PLACE) and syntax in ("bare", "sentence"):
                syntax, shape = shapes[1]
            secret(kind, syntax, shape(prefix, rest, var))
    # The same providers in their own files.
    tok = provider_values()
    by = {k: (p, r) for k, p, r, _ in tok}
    secret("docker_swarm_token", "command_line",
           "docker swarm join --token %s 10.0.4.12:2377" % mark(*by["docker_swarm_token"]))
    secret("salesforce_token", "http_header",
           "curl https://acme.my.salesforce.com/services/data/v59.0/ -H \"Authorization: Bearer %s\"" %
           mark(*by["salesforce_token"]))
    secret("woocommerce_key", "url_query",
           "GET https://shop.example.net/wp-json/wc/v3/orders?consumer_key=%s&consumer_secret=%s" %
           (mark(*by["woocommerce_key"]), mark(*by["woocommerce_secret"])))
    secret("akamai_token", "edgerc",
           "[default]\nclient_secret = %s\nhost = akab-h2c3.luna.akamaiapis.net\naccess_token = %s\n"
           "client_token = %s" % (m(b64(32)), mark("akab-", draw(B36, 16) + "-" + draw(B36, 16)),
                                  mark(*by["akamai_token"])))
    secret("scaleway_key", "cli_config",
           "# ~/.config/scw/config.yaml\naccess_key: %s\nsecret_key: %s\ndefault_organization_id: %s" %
           (mark(*by["scaleway_key"]), m(uuid()), uuid()))
    secret("backblaze_key", "command_line",
           "b2 authorize-account 0051f2a9c3d4e5f0000000003 %s" % mark(*by["backblaze_key"]))
    secret("bitcoin_xprv", "json", "{\"label\": \"cold\", \"xprv\": \"%s\"}" % mark(*by["bitcoin_xprv"]))


# ---------------------------------------------------------------- syntaxes
def syntaxes():
    pw = password
    # HCL / Terraform
    secret("aws_secret_key", "hcl",
           'provider "aws" {\n  region     = "eu-central-1"\n  access_key = "%s"\n  secret_key = "%s"\n}' %
           (mark("AKIA", draw(UP + DG, 16)), m(b64(30))))
    secret("password", "hcl",
           'resource "aws_db_instance" "orders" {\n  engine   = "postgres"\n  username = "orders"\n'
           '  password = "%s"\n}' % m(pw()))
    secret("password", "hcl_variable_default",
           'variable "db_password" {\n  type      = string\n  sensitive = true\n  default   = "%s"\n}' % m(pw()))
    secret("cloudflare_token", "hcl",
           'provider "cloudflare" {\n  api_token = "%s"\n}' % m(draw(URLSAFE, 40)))
    secret("datadog_key", "hcl",
           'provider "datadog" {\n  api_key = "%s"\n  app_key = "%s"\n}' % (m(hexs(32)), m(hexs(40))))
    secret("password", "tfvars", 'admin_password = "%s"\nlocation = "westeurope"' % m(pw()))
    secret("password", "command_line",
           "terraform apply -var 'db_password=%s' -auto-approve" % m(pw(signs="!#%*+-.=?@^_~")))
    secret("password", "dotenv", "TF_VAR_db_password=%s" % m(pw()))
    # TOML
    secret("password", "toml", '[database]\nhost = "db.internal"\nuser = "billing"\npassword = "%s"' % m(pw()))
    secret("password", "toml_literal", "[smtp]\nlogin = 'alerts'\npassword = '%s'" % m(pw()))
    secret("password", "toml_poetry",
           '[http-basic.private]\nusername = "ci"\npassword = "%s"' % m(pw()))
    secret("registry_token", "toml_cargo",
           '[registries.internal]\nindex = "sparse+https://crates.corp.example/index/"\ntoken = "Bearer %s"' %
           m(draw(AN, 40)))
    secret("api_key", "toml_netlify", '[build.environment]\n  STRIPE_SECRET = "%s"\n  NODE_VERSION = "20"' %
           mark("sk_live_", draw(AN, 40)))
    secret("api_key", "toml_inline_table", 'openai = { model = "gpt-4o", api_key = "%s" }' %
           mark("sk-proj-", draw(URLSAFE, 120)))
    # INI
    secret("password", "ini_mycnf", "[client]\nuser=root\npassword=%s\nhost=127.0.0.1" % m(pw()))
    secret("password", "ini_mycnf_spaced", "[mysqldump]\nuser = backup\npassword = \"%s\"" % m(pw()))
    secret("aws_secret_key", "ini_s3cfg",
           "[default]\naccess_key = %s\nsecret_key = %s\nhost_base = s3.amazonaws.com" %
           (mark("AKIA", draw(UP + DG, 16)), m(b64(30))))
    secret("aws_secret_key", "ini_rclone",
           "[backup]\ntype = s3\nprovider = AWS\naccess_key_id = %s\nsecret_access_key = %s\nregion = us-east-1" %
           (mark("AKIA", draw(UP + DG, 16)), m(b64(30))))
    secret("password", "ini_php", "mysqli.default_user = shop\nmysqli.default_pw = %s" % m(pw()))
    secret("password", "ini_samba_credentials", "username=scanner\npassword=%s\ndomain=OFFICE" % m(pw()))
    secret("password", "ini_odbc",
           "[ReportsDSN]\nDriver = PostgreSQL Unicode\nServername = reports.local\nUserName = rpt\nPassword = %s" %
           m(pw()))
    secret("password", "ini_gitconfig_header",
           "[http \"https://git.corp.example/\"]\n\textraheader = AUTHORIZATION: basic %s" %
           m(base64.b64encode(("deploy:" + url_password()).encode()).decode()))
    secret("password", "ini_pass_short", "[imap]\nserver = mail.corp.example\nuser = support\npass = %s" % m(pw()))
    # Java .properties
    secret("password", "properties", "spring.datasource.url=jdbc:postgresql://db:5432/app\n"
           "spring.datasource.username=app\nspring.datasource.password=%s" % m(pw()))
    secret("password", "properties_colon", "mail.smtp.host : smtp.corp.example\nmail.smtp.password : %s" % m(pw()))
    secret("password", "properties_blank", "ldap.url ldap://ldap.corp.example:389\nldap.password %s" % m(pw()))
    secret("jwt_secret", "properties", "app.jwt.secret=%s\napp.jwt.expiration=3600" % m(b64(48)))
    secret("client_secret", "properties",
           "spring.security.oauth2.client.registration.keycloak.client-id=portal\n"
           "spring.security.oauth2.client.registration.keycloak.client-secret=%s" % m(draw(AN, 32)))
    secret("password", "properties_keystore", "server.ssl.key-store=classpath:keystore.p12\n"
           "server.ssl.key-store-password=%s" % m(pw()))
    secret("password", "properties_quarkus", "quarkus.datasource.password=%s" % m(pw()))
    secret("password", "properties_jaas",
           "sasl.jaas.config=org.apache.kafka.common.security.plain.PlainLoginModule required "
           "username=\"svc-orders\" password=\"%s\";" % m(pw()))
    secret("password", "gradle_properties", "signing.keyId=24875D73\nsigning.password=%s\n"
           "ossrhUsername=acme\nossrhPassword=%s" % (m(pw()), m(pw())))
    secret("password", "groovy_dsl",
           "signingConfigs {\n    release {\n        storeFile file('release.jks')\n        storePassword '%s'\n"
           "        keyAlias 'upload'\n        keyPassword \"%s\"\n    }\n}" % (m(pw()), m(pw())))
    # Spring and other nested YAML
    secret("password", "spring_yaml",
           "spring:\n  datasource:\n    url: jdbc:mysql://db:3306/shop\n    username: shop\n    password: %s" %
           m(pw()))
    secret("jwt_secret", "yaml_nested", "jwt:\n  secret: %s\n  ttl: 15m" % m(b64(40)))
    secret("client_secret", "yaml_nested",
           "security:\n  oauth2:\n    client:\n      client-id: portal\n      client-secret: %s" % m(draw(AN, 40)))
    secret("password", "yaml_openstack",
           "clouds:\n  prod:\n    auth:\n      auth_url: https://keystone.corp.example:5000/v3\n"
           "      username: deployer\n      password: '%s'\n      project_name: web" % m(pw()))
    secret("password", "yaml_ansible", "ansible_user: admin\nansible_become_pass: \"%s\"" % m(pw()))
    secret("password", "ansible_inventory",
           "[web]\nweb1 ansible_host=10.0.3.11 ansible_user=admin ansible_password=%s" % m(pw()))
    # Docker and Kubernetes
    secret("password", "k8s_secret_stringdata",
           "apiVersion: v1\nkind: Secret\nmetadata:\n  name: orders-db\ntype: Opaque\nstringData:\n"
           "  DB_PASSWORD: %s\n  DB_USER: orders" % m(pw()))
    secret("password", "k8s_secret_data",
           "apiVersion: v1\nkind: Secret\nmetadata:\n  name: mail\ndata:\n  password: %s" %
           m(base64.b64encode(pw().encode()).decode()))
    secret("password", "k8s_env_name_value",
           "        env:\n          - name: DB_HOST\n            value: db\n          - name: DB_PASSWORD\n"
           "            value: \"%s\"" % m(pw()))
    secret("api_key", "k8s_env_name_value",
           "    env:\n    - name: SENDGRID_API_KEY\n      value: %s" %
           mark("SG.", draw(URLSAFE, 22) + "." + draw(URLSAFE, 43)))
    secret("password", "compose_environment_map",
           "services:\n  db:\n    image: mysql:8\n    environment:\n      MYSQL_ROOT_PASSWORD: %s\n"
           "      MYSQL_DATABASE: shop" % m(pw()))
    secret("password", "compose_environment_list",
           "    environment:\n      - RABBITMQ_DEFAULT_USER=orders\n      - RABBITMQ_DEFAULT_PASS=%s" % m(pw()))
    secret("password", "docker_run_env", "docker run -d --name pg -e POSTGRES_PASSWORD=%s -p 5432:5432 postgres:16" %
           m(pw()))
    secret("api_key", "docker_run_env", "docker run --rm --env OPENWEATHER_API_KEY=%s weather:latest" % m(hexs(32)))
    secret("password", "kubectl_from_literal",
           "kubectl create secret generic redis-auth --from-literal=password=%s -n cache" % m(pw()))
    secret("password", "kubectl_docker_registry",
           "kubectl create secret docker-registry regcred --docker-server=registry.corp.example "
           "--docker-username=ci --docker-password=%s" % m(pw()))
    secret("password", "helm_set", "helm install pg bitnami/postgresql --set auth.postgresPassword=%s" % m(pw()))
    secret("password", "dockerfile_env", "FROM node:20\nENV NODE_ENV=production\nENV DB_PASSWORD=%s" % m(pw()))
    secret("password", "dockerfile_arg", "ARG NPM_TOKEN=%s\nRUN npm ci" % mark("npm_", draw(AN, 36)))
    # systemd
    secret("password", "systemd_environment",
           "[Service]\nEnvironment=\"DB_PASSWORD=%s\"\nExecStart=/usr/bin/orders" % m(pw()))
    secret("api_key", "systemd_environment",
           "[Service]\nEnvironment=PORT=8080 API_TOKEN=%s\nExecStart=/opt/app/run" % m(draw(AN, 32)))
    # nginx, Apache, HAProxy
    secret("basic_auth", "nginx",
           "location /api/ {\n    proxy_pass http://backend;\n    proxy_set_header Authorization \"Basic %s\";\n}" %
           m(base64.b64encode(("svc:" + url_password()).encode()).decode()))
    secret("api_key", "nginx", "proxy_set_header X-Api-Key %s;" % m(draw(AN, 32)))
    secret("password", "apache", "AuthLDAPBindDN \"cn=web,ou=svc,dc=corp,dc=example\"\nAuthLDAPBindPassword \"%s\"" %
           m(pw()))
    secret("bearer", "apache", "RequestHeader set Authorization \"Bearer %s\"" % m(draw(AN, 40)))
    secret("password", "haproxy_stats", "listen stats\n    bind :8404\n    stats enable\n    stats auth admin:%s" %
           m(url_password()))
    secret("password", "haproxy_userlist", "userlist ops\n    user admin insecure-password %s" % m(pw()))
    # JDBC, ODBC, ADO.NET and friends
    secret("password", "jdbc_query",
           "jdbc:mysql://db.corp.example:3306/shop?user=shop&password=%s&useSSL=true" % m(url_password()))
    secret("password", "jdbc_sqlserver",
           "jdbc:sqlserver://sql01:1433;databaseName=erp;user=sa;password=%s;encrypt=true" % m(url_password()))
    secret("password", "jdbc_oracle", "jdbc:oracle:thin:scott/%s@//ora01:1521/ORCLPDB1" % m(url_password()))
    secret("password", "odbc_connection_string",
           "Driver={ODBC Driver 18 for SQL Server};Server=tcp:sql01,1433;Database=erp;Uid=report;Pwd=%s;" %
           m(url_password()))
    secret("password", "adonet_connection_string",
           "Server=tcp:acme.database.windows.net,1433;Initial Catalog=crm;User ID=crmadmin;Password=%s;"
           "Encrypt=True;" % m(url_password()))
    secret("password", "npgsql_connection_string",
           "Host=pg.internal;Port=5432;Username=app;Password=%s;Database=app" % m(url_password()))
    secret("password", "redis_connection_string",
           "cache.redis.cache.windows.net:6380,password=%s,ssl=True,abortConnect=False" % m(b64(32)))
    secret("azure_sas_key", "servicebus_connection_string",
           "Endpoint=sb://orders.servicebus.windows.net/;SharedAccessKeyName=RootManageSharedAccessKey;"
           "SharedAccessKey=%s" % m(b64(32)))
    secret("azure_sas_key", "iothub_connection_string",
           "HostName=plant.azure-devices.net;DeviceId=press-07;SharedAccessKey=%s" % m(b64(32)))
    # Service URLs with a password in their user part
    for scheme, host, user in [("smtp", "smtp.corp.example:587", "alerts%40corp.example"),
                               ("smtps", "mail.corp.example:465", "noreply"),
                               ("imaps", "imap.corp.example:993", "support"),
                               ("ftp", "ftp.corp.example/incoming", "upload"),
                               ("sftp", "files.corp.example:22/data", "etl"),
                               ("redis", "cache.corp.example:6379/0", ""),
                               ("rediss", "cache.corp.example:6380", "default"),
                               ("amqp", "mq.corp.example:5672/orders", "orders"),
                               ("amqps", "mq.corp.example:5671/%2f", "billing"),
                               ("mqtt", "broker.corp.example:1883", "sensor"),
                               ("nats", "nats.corp.example:4222", "svc"),
                               ("ldaps", "ldap.corp.example:636", "binduser"),
                               ("rtsp", "192.168.10.31:554/stream1", "admin"),
                               ("socks5", "proxy.corp.example:1080", "vpn"),
                               ("postgresql+psycopg2", "pg.corp.example/analytics", "analyst"),
                               ("clickhouse", "ch.corp.example:8123/default", "reader"),
                               ("git+https", "git.corp.example/tools/cli.git", "deploy")]:
        secret("url_password", scheme + "_url", "%s://%s:%s@%s" % (scheme, user, m(url_password()), host))
    secret("url_password", "proxy_env", "export https_proxy=http://jdoe:%s@proxy.corp.example:3128" %
           m(url_password()))
    secret("url_password", "pip_conf", "[global]\nextra-index-url = https://ci:%s@pypi.corp.example/simple" %
           m(url_password()))
    # Package managers and registries
    secret("registry_token", "npmrc",
           "registry=https://npm.corp.example/\n//npm.corp.example/:_authToken=%s" % m(uuid()))
    secret("password", "npmrc_auth", "_auth=%s\nalways-auth=true" %
           m(base64.b64encode(("ci:" + url_password()).encode()).decode()))
    secret("password", "npmrc_password",
           "//nexus.corp.example/repository/npm/:username=ci\n//nexus.corp.example/repository/npm/:_password=%s" %
           m(base64.b64encode(url_password().encode()).decode()))
    secret("registry_token", "yarnrc", "npmRegistryServer: \"https://npm.corp.example\"\nnpmAuthToken: \"%s\"" %
           m(draw(AN, 40)))
    secret("pypi_token", "pypirc",
           "[distutils]\nindex-servers =\n    pypi\n\n[pypi]\nusername = __token__\npassword = %s" %
           mark("pypi-AgE", draw(URLSAFE, 120)))
    secret("password", "pypirc_private",
           "[internal]\nrepository = https://pypi.corp.example/\nusername = release\npassword = %s" % m(pw()))
    secret("password", "docker_config_auth",
           '{\n  "auths": {\n    "registry.corp.example": {\n      "auth": "%s"\n    }\n  }\n}' %
           m(base64.b64encode(("ci:" + url_password()).encode()).decode()))
    secret("registry_token", "docker_config_identitytoken",
           '{"auths": {"acme.azurecr.io": {"auth": "", "identitytoken": "%s"}}}' % m(b64url(120)))
    secret("password", "composer_auth",
           '{\n  "http-basic": {\n    "repo.corp.example": {\n      "username": "ci",\n      "password": "%s"\n'
           '    }\n  }\n}' % m(pw()))
    secret("github_token", "composer_auth", '{"github-oauth": {"github.com": "%s"}}' % mark("ghp_", draw(AN, 36)))
    secret("registry_token", "composer_bearer", '{"bearer": {"repo.corp.example": "%s"}}' % m(draw(AN, 40)))
    secret("password", "bundler_env", "BUNDLE_GEMS__CONTRIBSYS__COM=acme:%s" % m(hexs(16)))
    secret("password", "maven_settings",
           "<servers>\n  <server>\n    <id>releases</id>\n    <username>deploy</username>\n"
           "    <password>%s</password>\n  </server>\n</servers>" % m(pw()))
    # Git credentials
    secret("github_token", "git_credentials", "https://octo:%s@github.com" % mark("ghp_", draw(AN, 36)))
    secret("gitlab_token", "git_remote",
           "git remote set-url origin https://oauth2:%s@gitlab.com/acme/api.git" % mark("glpat-", draw(URLSAFE, 20)))
    secret("password", "git_credential_fill",
           "protocol=https\nhost=git.corp.example\nusername=jdoe\npassword=%s" % m(pw()))
    secret("bearer", "git_extraheader",
           "git -c http.extraheader=\"AUTHORIZATION: bearer %s\" clone https://git.corp.example/x.git" %
           m(draw(AN, 40)))
    # Cloud command-line tools and their files
    secret("aws_secret_key", "aws_credentials",
           "[prod]\naws_access_key_id = %s\naws_secret_access_key = %s\naws_session_token = %s" %
           (mark("ASIA", draw(UP + DG, 16)), m(b64(30)), mark("IQoJb3JpZ2luX2Vj", b64(260).rstrip("="))))
    secret("azure_client_secret", "command_line",
           "az login --service-principal --username %s --password %s --tenant %s" %
           (uuid(), m(draw(AN + "~._-", 40)), uuid()))
    secret("gcp_service_account", "json_escaped_pem",
           '{\n  "type": "service_account",\n  "project_id": "acme-prod",\n  "private_key_id": "%s",\n'
           '  "private_key": "%s",\n  "client_email": "ci@acme-prod.iam.gserviceaccount.com"\n}' %
           (hexs(40), mark("-----BEGIN PRIVATE KEY-----", "\\n" + "\\n".join(b64(48) for _ in range(6)) +
                           "\\n-----END PRIVATE KEY-----") + "\\n"))
    secret("kube_token", "kubeconfig",
           "users:\n- name: ci\n  user:\n    token: %s" % m(draw(URLSAFE, 64)))
    secret("private_key_b64", "kubeconfig",
           "users:\n- name: admin\n  user:\n    client-certificate-data: LS0tLS1CRUdJTiBDRVJUSUZJQ0FURS0tLS0tCk1JSUM=\n"
           "    client-key-data: %s" %
           mark("LS0tLS1CRUdJTi", base64.b64encode(("-----BEGIN RSA PRIVATE KEY-----\n" + b64(120) +
                                                     "\n-----END RSA PRIVATE KEY-----\n").encode()).decode()[14:]))
    secret("hcloud_token", "toml_cli", "active_context = \"prod\"\n\n[contexts.prod]\ntoken = \"%s\"" % m(draw(AN, 64)))
    secret("linode_token", "ini_cli", "[DEFAULT]\ndefault-user = ops\n\n[ops]\ntoken = %s" % m(hexs(64)))
    secret("password", "oci_config", "[DEFAULT]\nuser=ocid1.user.oc1..aaaa\nkey_file=~/.oci/key.pem\npass_phrase=%s" %
           m(pw()))
    secret("ibm_api_key", "command_line", "ibmcloud login --apikey %s -r eu-de" % m(draw(URLSAFE, 44)))
    secret("vercel_token", "json", '{\n  "token": "%s"\n}' % m(draw(AN, 24)))
    secret("password", "env_openstack", "export OS_USERNAME=deployer\nexport OS_PASSWORD=%s" % m(pw()))
    # CI files
    secret("password", "github_actions_with",
           "      - uses: docker/login-action@v3\n        with:\n          username: acme\n          password: %s" %
           m(pw()))
    secret("api_key", "github_actions_env", "    env:\n      SNYK_TOKEN: %s\n      NODE_ENV: test" % m(uuid()))
    secret("password", "gitlab_ci_variables", "variables:\n  POSTGRES_DB: app\n  POSTGRES_PASSWORD: \"%s\"" % m(pw()))
    secret("api_key", "jenkinsfile", "pipeline {\n  environment {\n    SONAR_LOGIN = '%s'\n  }\n}" %
           mark("squ_", hexs(40)))
    secret("password", "azure_pipelines_name_value",
           "variables:\n- name: dbUser\n  value: app\n- name: dbPassword\n  value: '%s'" % m(pw()))
    secret("api_key", "travis_env", "env:\n  global:\n    - CODECOV_TOKEN=%s" % m(uuid()))
    secret("api_key", "circleci", "    environment:\n      HEROKU_API_KEY: %s" % m(uuid()))
    # Command lines of database, archive, key and deployment tools
    secret("password", "mysql_attached", "mysql -h db01 -u root -p%s shop < dump.sql" % m(pw(signs="!#%+-.=@^_~")))
    secret("password", "mysqldump_long", "mysqldump --user=backup --password='%s' --all-databases" % m(pw()))
    secret("password", "pgpassword_env", "PGPASSWORD='%s' psql -h pg01 -U app -d app" % m(pw()))
    secret("password", "redis_cli", "redis-cli -h cache01 -a '%s' ping" % m(pw()))
    secret("password", "ldapsearch", "ldapsearch -x -H ldaps://dc01 -D \"cn=svc,dc=corp\" -w '%s' \"(uid=jdoe)\"" %
           m(pw()))
    secret("password", "smbclient", "smbclient //fs01/share -U scanner%%%s" % m(url_password()))
    secret("password", "xfreerdp", "xfreerdp /v:ts01.corp.example /u:admin /p:%s /cert:ignore" % m(url_password()))
    secret("password", "wget", "wget --user=ci --password='%s' https://files.corp.example/build.tgz" % m(pw()))
    secret("password", "openssl_pass", "openssl pkcs12 -export -in cert.pem -inkey key.pem -out c.p12 -passout pass:%s"
           % m(url_password()))
    secret("password", "keytool", "keytool -importkeystore -srckeystore c.p12 -srcstorepass %s -deststorepass %s" %
           (m(url_password()), m(url_password())))
    secret("password", "zip_p", "zip -P '%s' -r payroll.zip payroll/" % m(pw()))
    secret("password", "7z_attached", "7z a -p%s -mhe=on backup.7z ~/docs" % m(url_password()))
    secret("password", "gpg_passphrase", "gpg --batch --passphrase '%s' -d secrets.gpg" % m(pw()))
    secret("password", "sqlcmd", "sqlcmd -S sql01 -U sa -P '%s' -Q \"SELECT 1\"" % m(pw()))
    secret("password", "htpasswd_b", "htpasswd -b -c /etc/nginx/.htpasswd admin '%s'" % m(pw()))
    secret("password", "chpasswd", "echo 'deploy:%s' | sudo chpasswd" % m(pw()))
    secret("password", "sudo_stdin", "echo '%s' | sudo -S systemctl restart nginx" % m(pw()))
    secret("password", "password_stdin", "echo \"%s\" | docker login registry.corp.example -u ci --password-stdin" %
           m(pw()))
    secret("password", "twine", "twine upload -u release -p '%s' dist/*" % m(pw()))
    secret("password", "maven_d", "mvn deploy -Drepo.username=ci -Drepo.password=%s" % m(url_password()))
    secret("password", "java_system_property",
           "java -Djavax.net.ssl.keyStorePassword=%s -jar gateway.jar" % m(url_password()))
    secret("password", "ansible_extra_vars", "ansible-playbook site.yml -e \"ansible_password=%s\"" % m(url_password()))
    secret("password", "schtasks", "schtasks /create /tn backup /tr c:\\bk.cmd /ru CORP\\svc /rp %s" %
           m(url_password()))
    secret("password", "sc_config", "sc config Orders obj= CORP\\svc-orders password= %s" % m(url_password()))
    secret("password", "cmdkey", "cmdkey /generic:TERMSRV/ts01 /user:CORP\\admin /pass:%s" % m(url_password()))
    secret("password", "net_user", "net user backup %s /add /y" % m(url_password()))
    secret("password", "powershell_env", "$env:DB_PASSWORD = \"%s\"" % m(pw()))
    secret("password", "windows_set", "set DB_PASSWORD=%s" % m(pw()))
    secret("api_key", "setx", "setx OPENAI_API_KEY \"%s\"" % mark("sk-proj-", draw(URLSAFE, 120)))
    secret("api_key", "heroku_config_set", "heroku config:set STRIPE_SECRET_KEY=%s -a shop" %
           mark("sk_live_", draw(AN, 40)))
    secret("api_key", "fly_secrets", "fly secrets set MAILGUN_API_KEY=%s" %
           m(hexs(32) + "-" + hexs(8) + "-" + hexs(8)))
    secret("api_key", "gh_secret_set", "gh secret set SLACK_BOT_TOKEN --body \"%s\"" %
           mark("xoxb-", "%d-%d-%s" % (R.randrange(10**11, 10**12), R.randrange(10**12, 10**13), draw(AN, 24))))
    secret("password", "vault_kv_put", "vault kv put secret/orders/db username=orders password=%s" % m(url_password()))
    secret("api_key", "aws_ssm_put", "aws ssm put-parameter --name /prod/api-key --type SecureString --value '%s'" %
           m(draw(AN, 40)))
    secret("api_key", "az_keyvault", "az keyvault secret set --vault-name kv-prod --name StripeKey --value %s" %
           mark("rk_live_", draw(AN, 40)))
    secret("ngrok_token", "command_line", "ngrok config add-authtoken %s" %
           m(str(R.randrange(1, 3)) + draw(AN, 26) + "_" + draw(AN, 21)))
    secret("kube_bootstrap_token", "command_line",
           "kubeadm join 10.0.0.10:6443 --token %s --discovery-token-ca-cert-hash sha256:%s" %
           (m(draw(B36, 6) + "." + draw(B36, 16)), hexs(64)))
    secret("modal_token", "command_line", "modal token set --token-id ak-%s --token-secret %s" %
           (draw(AN, 22), mark("as-", draw(AN, 22))))
    # Code
    secret("password", "python_auth_tuple", "r = requests.get(url, auth=(\"svc-report\", \"%s\"))" % m(pw()))
    secret("password", "python_basic_auth", "auth = HTTPBasicAuth('jenkins', '%s')" % m(pw()))
    secret("jwt_secret", "python_jwt_encode", "token = jwt.encode(payload, \"%s\", algorithm=\"HS256\")" %
           m(draw(AN, 32)))
    secret("secret_key", "flask_config", "app.config['SECRET_KEY'] = '%s'" % m(hexs(48)))
    secret("secret_key", "python_setting", "SECRET_KEY = '%s'" %
           mark("django-insecure-", draw(LO + DG + "!@#$%^&*(-_=+)", 50)))
    secret("password", "go_basic_auth", "req.SetBasicAuth(\"api\", \"%s\")" % m(pw()))
    secret("api_key", "go_setenv", "os.Setenv(\"STRIPE_KEY\", \"%s\")" % mark("sk_live_", draw(AN, 40)))
    secret("password", "java_set_property", "System.setProperty(\"javax.net.ssl.trustStorePassword\", \"%s\");" %
           m(pw()))
    secret("api_key", "java_header", "conn.setRequestProperty(\"X-API-Key\", \"%s\");" % m(draw(AN, 40)))
    secret("bearer", "js_header", "const res = await fetch(url, { headers: { Authorization: 'Bearer %s' } });" %
           m(draw(AN, 48)))
    secret("api_key", "js_object", "const client = new Client({ apiKey: \"%s\", region: 'eu' });" % m(draw(AN, 32)))
    secret("password", "php_array", "'mysql' => [\n    'username' => 'shop',\n    'password' => '%s',\n]," % m(pw()))
    secret("password", "php_mysqli", "$db = mysqli_connect('localhost', 'shop', '%s', 'shop');" % m(pw()))
    secret("password", "php_pdo", "$pdo = new PDO('mysql:host=db;dbname=shop', 'shop', '%s');" % m(pw()))
    secret("password", "perl_dbi", "my $dbh = DBI->connect('dbi:Pg:dbname=app', 'app', '%s');" % m(pw()))
    secret("password", "ruby_hash_rocket", "ActiveRecord::Base.establish_connection(:adapter => 'mysql2', "
           ":password => '%s')" % m(pw()))
    secret("password", "puppet", "mysql::db { 'shop':\n  user     => 'shop',\n  password => '%s',\n}" % m(pw()))
    secret("password", "csharp_connection", "var cs = \"Server=sql01;Database=erp;User Id=erp;Password=%s;\";" %
           m(url_password()))
    secret("password", "sql_create_user", "CREATE USER reporting WITH PASSWORD '%s';" % m(pw()))
    secret("password", "sql_identified_by", "ALTER USER 'app'@'%%' IDENTIFIED BY '%s';" % m(pw()))
    secret("password", "sql_create_login", "CREATE LOGIN etl WITH PASSWORD = '%s', CHECK_POLICY = OFF;" % m(pw()))
    secret("password", "expect_send", "expect \"*assword:\"\nsend \"%s\\r\"\ninteract" % m(pw()))
    secret("password", "xml_bean_property",
           "<bean id=\"ds\" class=\"org.apache.commons.dbcp2.BasicDataSource\">\n"
           "  <property name=\"username\" value=\"app\"/>\n  <property name=\"password\" value=\"%s\"/>\n</bean>" % m(pw()))
    secret("password", "xml_attribute", "<Connector port=\"8443\" SSLEnabled=\"true\" keystoreFile=\"conf/ks.jks\" "
           "keystorePass=\"%s\" />" % m(pw()))
    secret("password", "xml_tomcat_users", "<user username=\"manager\" password=\"%s\" roles=\"manager-gui\"/>" % m(pw()))
    secret("password", "xml_entry_key", "<entry key=\"db.password\">%s</entry>" % m(pw()))
    secret("api_key", "dotnet_settings", "<setting name=\"ApiKey\" serializeAs=\"String\">\n"
           "  <value>%s</value>\n</setting>" % m(draw(AN, 32)))
    secret("password", "json_name_value", '[{"name": "DB_PASSWORD", "value": "%s"}, {"name": "PORT", "value": "80"}]' %
           m(pw()))
    secret("password", "appsettings_json",
           '{\n  "ConnectionStrings": {\n    "Default": "Server=sql01;Database=crm;User Id=crm;Password=%s;"\n  }\n}' %
           m(url_password()))
    secret("client_secret", "appsettings_json", '{\n  "AzureAd": {\n    "ClientId": "%s",\n    "ClientSecret": "%s"\n'
           '  }\n}' % (uuid(), m(draw(AN + "~._-", 40))))
    secret("wifi_password", "wifi_qr", "WIFI:T:WPA;S:Office-5G;P:%s;;" % m(url_password()))
    secret("totp_secret", "otpauth_uri", "otpauth://totp/Acme:jdoe@corp.example?secret=%s&issuer=Acme" %
           m(draw("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567", 32)))
    secret("wireguard_key", "wireguard",
           "[Interface]\nAddress = 10.8.0.2/24\nPrivateKey = %s\n\n[Peer]\nPublicKey = %s\nEndpoint = vpn.corp.example:51820"
           % (m(b64(32)), b64(32)))
    secret("password", "csv_password_export",
           "name,url,username,password\nGitHub,https://github.com/login,octo,%s\nBank,https://bank.example,jdoe,%s" %
           (m(pw(signs="!#$%*+-.=?@^_~")), m(pw(signs="!#$%*+-.=?@^_~"))))
    secret("password", "markdown_table",
           "| Service | User | Password |\n|---|---|---|\n| staging db | app | %s |\n| grafana | admin | %s |" %
           (m(pw()), m(pw())))
    secret("password", "diff_line", "--- a/.env\n+++ b/.env\n@@ -1,2 +1,2 @@\n-DB_PASSWORD=\n+DB_PASSWORD=%s" % m(pw()))
    secret("password", "log_line", "2024-05-02 10:14:07 DEBUG connecting to db01 with user=app password=%s" % m(pw()))
    secret("app_password", "google_app_password", "Your app password for your device: %s" %
           m(" ".join(draw(LO, 4, mixed=False) for _ in range(4))))
    secret("app_password", "apple_app_password", "app-specific password: %s" %
           m("-".join(draw(LO, 4, mixed=False) for _ in range(4))))
    secret("seed_phrase", "prose", "recovery phrase: %s" % m(" ".join(R.sample(BIP_WORDS, 12))))
    # One blank after the name: the sample file's column of blanks makes the
    # line wider than the PDF page, and the PDF reader's reading order then
    # puts the wrapped tail above the value, far from its name.
    secret("wordpress_salt", "php_define", "define('AUTH_KEY', '%s');" %
           m(draw(AN + "!#$%&()*+,-.:;<=>?@^_`{}~", 64)))
    secret("signing_key", "minisign", "untrusted comment: minisign encrypted secret key\n%s" %
           m("RWRTY0Iy" + b64(150)[:150]))
    secret("openvpn_static_key", "openvpn",
           "<tls-auth>\n%s\n</tls-auth>" %
           mark("-----BEGIN OpenVPN Static key V1-----", "\n" + "\n".join(hexs(32) for _ in range(16)) +
                "\n-----END OpenVPN Static key V1-----"))
    secret("private_key_pem", "ssh2_armour",
           "%s" % mark("---- BEGIN SSH2 ENCRYPTED PRIVATE KEY ----", "\nComment: \"rsa-key-20240102\"\n" +
                       "\n".join(b64(48) for _ in range(6)) + "\n---- END SSH2 ENCRYPTED PRIVATE KEY ----"))
    secret("private_key_pem", "env_one_line",
           "PRIVATE_KEY=\"%s\"" % mark("-----BEGIN PRIVATE KEY-----", " " + " ".join(b64(48) for _ in range(6)) +
                                       " -----END PRIVATE KEY-----"))
    secret("private_key_pem", "yaml_block_scalar",
           "tls:\n  key: |\n    %s" % mark("-----BEGIN EC PRIVATE KEY-----", "\n    " +
                                             "\n    ".join(b64(48) for _ in range(3)) +
                                             "\n    -----END EC PRIVATE KEY-----"))


BIP_WORDS = ["abandon", "ability", "absorb", "acoustic", "adapt", "aerobic", "almond", "anchor", "arctic", "badge",
             "bamboo", "barrel", "beacon", "biology", "blanket", "bronze", "cabin", "canvas", "carbon", "cement",
             "cherry", "circle", "clever", "coconut", "crystal", "dolphin", "eager", "elbow", "engine", "fabric",
             "falcon", "fiction", "garlic", "glacier", "harvest", "hollow", "island", "jungle", "kidney", "lizard"]


# ---------------------------------------------------------------- prose
def prose():
    """Passwords in sentences and chat: many languages, both word orders,
    the key word's short forms, and a user and password given together."""
    lines = [
        ("en", "the pw for the NAS is {}"),
        ("en", "pwd: {}"),
        ("en", "creds for staging are admin / {}"),
        ("en", "login admin, password {} (please change it)"),
        ("en", "use {} as the password when it asks"),
        ("en", "{} is the new VPN password"),
        ("en", "the passcode for the conference bridge is {}"),
        ("en", "passphrase for the key: {}"),
        ("en", "wifi: Office-Guest / {}"),
        ("en_chat", "[10:42] Tom: what's the wifi password?\n[10:43] Ana: {}"),
        ("en_chat", "Tom: can you send me the db password\nAna: sure, it's {}"),
        ("de", "Das Passwort lautet {}"),
        ("de", "Kennwort für den Drucker: {}"),
        ("de", "WLAN-Schlüssel: {}"),
        ("nl", "het wachtwoord is {}"),
        ("nl", "Wachtwoord: {}"),
        ("sv", "lösenordet är {}"),
        ("no", "passordet er {}"),
        ("da", "adgangskoden er {}"),
        ("fi", "salasana on {}"),
        ("pl", "hasło do wifi: {}"),
        ("pl", "Hasło to {}"),
        ("cs", "heslo je {}"),
        ("sk", "Heslo: {}"),
        ("hu", "a jelszó: {}"),
        ("ro", "parola este {}"),
        ("tr", "wifi şifresi {}"),
        ("tr", "Şifre: {}"),
        ("el", "ο κωδικός είναι {}"),
        ("ru", "мой пароль — {}"),
        ("uk", "пароль від wifi: {}"),
        ("bg", "паролата е {}"),
        ("sr", "lozinka je {}"),
        ("hr", "Lozinka: {}"),
        ("sl", "geslo je {}"),
        ("lt", "slaptažodis: {}"),
        ("lv", "parole ir {}"),
        ("et", "parool on {}"),
        ("it", "la password è {}"),
        ("pt_pt", "palavra-passe: {}"),
        ("pt_br", "a senha é {}"),
        ("es", "la clave del wifi es {}"),
        ("ca", "la contrasenya és {}"),
        ("fr", "mdp : {}"),
        ("fr", "Voici le mot de passe : {}"),
        ("ar", "كلمة السر هي {}"),
        ("he", "הסיסמה היא {}"),
        ("fa", "رمز عبور: {}"),
        ("hi", "पासवर्ड: {}"),
        ("bn", "পাসওয়ার্ড: {}"),
        ("zh", "密码是{}"),
        ("zh", "口令：{}"),
        ("zh_tw", "密碼：{}"),
        ("ja", "パスワードは{}です"),
        ("ko", "비밀번호는 {} 입니다"),
        ("ko", "비번: {}"),
        ("th", "รหัสผ่านคือ {}"),
        ("vi", "mật khẩu là {}"),
        ("id", "kata sandinya {}"),
        ("ms", "kata laluan: {}"),
        ("tl", "ang password ay {}"),
        ("sw", "nenosiri ni {}"),
    ]
    for lang, line in lines:
        secret("password", "prose_" + lang, line.format(m(password())))


# ---------------------------------------------------------------- extraction
def extraction():
    """Credentials as word processors, web pages and PDF tools give them
    back: cut by a soft hyphen, a hyphen and a line break, a page footer, a
    blank, or joined to their key word across a line break."""
    tok = draw(AN, 36)
    secret("github_token", "soft_hyphen", "GH_TOKEN=%s" % mark("ghp_", tok[:18] + "\u00ad" + tok[18:]))
    tok = draw(AN, 36)
    secret("github_token", "hyphenated_break", "token %s" % mark("ghp_", tok[:20] + "-\n" + tok[20:]))
    tok = draw(URLSAFE, 20)
    secret("gitlab_token", "page_footer", "Deploy token:\n%s" % mark("glpat-", tok[:10] + "\n\nPage 1 of 2\n\n" + tok[10:]))
    tok = draw(AN, 40)
    secret("stripe_key", "blank_split", "STRIPE_SECRET_KEY=%s" % mark("sk_live_", tok[:24] + " " + tok[24:]))
    tok = draw(AN, 36)
    secret("github_token", "zero_width_space", "token: %s" % mark("ghp_", tok[:12] + "\u200b" + tok[12:24] + "\u200b" +
                                                               tok[24:]))
    secret("password", "key_word_wrapped", "Database\npassword:\n%s" % m(password()))
    secret("password", "nbsp_separator", "Password:\u00a0%s" % m(password()))
    secret("password", "fullwidth_separator", "パスワード＝%s" % m(password()))
    secret("password", "line_numbers", "12  DB_HOST=db01\n13  DB_PASSWORD=%s\n14  DB_PORT=5432" % m(password()))
    body = "\n".join(b64(48) for _ in range(5))
    secret("private_key_pem", "en_dash_armour",
           mark("\u2013\u2013-BEGIN RSA PRIVATE KEY-\u2013\u2013", "\n" + body + "\n\u2013\u2013-END RSA PRIVATE KEY-\u2013\u2013"))
    tok = draw(URLSAFE, 60)
    secret("jwt", "wrapped_in_cell",
           "| token | %s |\n|       | %s |" % (mark("eyJ", "hbGciOiJIUzI1NiJ9." + tok[:20]), m(tok[20:] + "." + draw(URLSAFE, 43))))


# ---------------------------------------------------------------- look-alikes
def lookalikes():
    hexd = lambda n: hexs(n)
    lk = lookalike
    # Digests and identifiers beside credential-like words
    lk("sha256", "checksum", "sha256sum: %s  release.tar.gz" % hexd(64))
    lk("sha1", "git_commit", "commit %s\nAuthor: Ana <ana@corp.example>\n\n    Rotate the token store" % hexd(40))
    lk("git_short", "git_log", "%s fix password reset form\n%s add token refresh" % (hexd(7), hexd(7)))
    lk("sha256", "docker_digest", "image: nginx@sha256:%s" % hexd(64))
    lk("md5", "etag", "ETag: \"%s\"" % hexd(32))
    lk("sri", "html_integrity", "<script src=\"app.js\" integrity=\"sha384-%s\" crossorigin=\"anonymous\"></script>" %
       b64(48))
    lk("uuid", "request_id", "X-Request-ID: %s" % uuid())
    lk("uuid", "json_ids", '{"id": "%s", "tenant_id": "%s", "trace_id": "%s"}' % (uuid(), uuid(), hexd(32)))
    lk("uuid", "tf_state", '"subscription_id" = "%s"\n"tenant_id" = "%s"' % (uuid(), uuid()))
    lk("uuid", "app_insights", "InstrumentationKey=%s;IngestionEndpoint=https://westeurope-5.in.applicationinsights."
       "azure.com/" % uuid())
    lk("kube_hash", "kubeadm_hash", "--discovery-token-ca-cert-hash sha256:%s" % hexd(64))
    lk("npm_integrity", "package_lock", '"integrity": "sha512-%s"' % b64(64))
    lk("yarn_lock", "yarn_lock", "  resolved \"https://registry.yarnpkg.com/lodash/-/lodash-4.17.21.tgz#%s\"" % hexd(40))
    lk("go_sum", "go_sum", "golang.org/x/crypto v0.21.0 h1:%s=" % b64(32)[:43])
    lk("pip_hash", "requirements", "requests==2.31.0 \\\n    --hash=sha256:%s" % hexd(64))
    lk("gpg_fpr", "gpg_fingerprint", "pub   rsa4096 2023-01-01 [SC]\n      %s\nuid   Ana <ana@corp.example>" %
       hexd(40).upper())
    lk("ssh_fpr", "ssh_fingerprint", "ED25519 key fingerprint is SHA256:%s." % b64(32)[:43])
    lk("public_key", "ssh_public", "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAI%s ana@laptop" % b64(24)[:43])
    lk("public_key", "wireguard_public", "[Peer]\nPublicKey = %s\nAllowedIPs = 10.8.0.0/24" % b64(32))
    lk("certificate", "pem_certificate", "-----BEGIN CERTIFICATE-----\n%s\n-----END CERTIFICATE-----" %
       "\n".join(b64(48) for _ in range(4)))
    lk("certificate", "b64_certificate", "client-certificate-data: LS0tLS1CRUdJTiBDRVJUSUZJQ0FURS0tLS0t%s" % b64(60))
    lk("public_key", "pem_public", "-----BEGIN PUBLIC KEY-----\n%s\n-----END PUBLIC KEY-----" %
       "\n".join(b64(48) for _ in range(3)))
    lk("public_key", "ssh2_public", "---- BEGIN SSH2 PUBLIC KEY ----\nComment: \"ana@laptop\"\n%s\n"
       "---- END SSH2 PUBLIC KEY ----" % "\n".join(b64(48) for _ in range(3)))
    lk("pgp", "pgp_signature", "-----BEGIN PGP SIGNATURE-----\n\n%s\n=%s\n-----END PGP SIGNATURE-----" %
       ("\n".join(b64(48) for _ in range(3)), b64(3)))
    lk("pgp", "pgp_message", "-----BEGIN PGP MESSAGE-----\n\n%s\n-----END PGP MESSAGE-----" %
       "\n".join(b64(48) for _ in range(3)))
    lk("minisign", "minisign_public", "untrusted comment: minisign public key 4F1A2B3C4D5E6F70\nRWQ%s" % b64(30)[:53])
    lk("ansible_vault", "ansible_vault", "$ANSIBLE_VAULT;1.1;AES256\n%s\n%s" % (hexd(80), hexd(80)))
    lk("sops", "sops_encrypted", "password: ENC[AES256_GCM,data:%s,iv:%s,tag:%s,type:str]" % (b64(12), b64(24), b64(12)))
    lk("sealed_secret", "sealed_secret", "spec:\n  encryptedData:\n    password: Ag%s" % b64(300))
    lk("image", "data_uri", "<img src=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAA%s\">" % b64(180))
    lk("image", "css_data_uri", "background: url(data:image/svg+xml;base64,PHN2ZyB4bWxucz0i%s);" % b64(120))
    lk("font", "woff_data", "src: url(data:font/woff2;base64,d09GMgABAAAA%s) format('woff2');" % b64(150))
    # Placeholders and references in the places credentials stand
    for text in ["DB_PASSWORD=<your-password>", "api_key: <YOUR_API_KEY>", "password = \"${DB_PASSWORD}\"",
                 "token: ${{ secrets.GITHUB_TOKEN }}", "password: {{ .Values.db.password }}",
                 "OPENAI_API_KEY=sk-...", "SECRET_KEY=changeme", "password: xxxxxxxx", "api_key = \"********\"",
                 "DB_PASSWORD=$(cat /run/secrets/db_password)", "export TOKEN=$(vault kv get -field=token kv/ci)",
                 "password: !vault |", "aws_secret_access_key = {{ aws_secret }}",
                 "client_secret: %env(OAUTH_CLIENT_SECRET)%", "spring.datasource.password=${DB_PASS:}",
                 "password = os.environ[\"DB_PASSWORD\"]", "apiKey: process.env.STRIPE_KEY",
                 "Password=@Microsoft.KeyVault(SecretUri=https://kv.vault.azure.net/secrets/db/)",
                 "GITHUB_TOKEN=ghp_xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
                 "AWS_SECRET_ACCESS_KEY=wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY",
                 "password: hunter2 # example only", "--password=<PASSWORD>", "mysql -u root -p",
                 "psql -W -h pg01 -U app", "PGPASSWORD= psql -h localhost", "token=REDACTED",
                 "Authorization: Bearer <token>", "Authorization: Basic <base64(user:pass)>",
                 "password: \"\"", "api_key: null", "DB_PASSWORD=", "secretKeyRef:\n  name: db\n  key: password",
                 "valueFrom:\n  secretKeyRef:\n    name: orders-db\n    key: DB_PASSWORD",
                 "passwordFile: /etc/app/db.pass", "password_file = /run/secrets/pg", "key_file=~/.oci/key.pem",
                 "auth_basic_user_file /etc/nginx/.htpasswd;", "IdentityFile ~/.ssh/id_ed25519",
                 "Environment=DB_PASSWORD_FILE=/run/credentials/db", "LoadCredential=db-password:/etc/creds/db",
                 "git config --global credential.helper store",
                 "kubectl create secret generic db --from-file=password=./pw.txt",
                 "docker login registry.corp.example -u ci --password-stdin < token.txt",
                 "<password>${env.DEPLOY_PASSWORD}</password>", "Pwd=%DB_PWD%;",
                 "smtp://alerts@smtp.corp.example:587", "https://%s@o123456.ingest.sentry.io/4505" % hexd(32),
                 "redis://cache.corp.example:6379/0", "amqp://mq.corp.example:5672/%2f",
                 "ftp://anonymous@ftp.gnu.org/gnu/", "jdbc:postgresql://db:5432/app?user=app&ssl=true"]:
        lk("placeholder", "reference", text)
    # Public identifiers that providers document as safe to publish
    lk("public_id", "stripe_publishable_id", "STRIPE_PRICE_ID=price_1N%s" % draw(AN, 22))
    lk("public_id", "google_client_id", "GOOGLE_CLIENT_ID=%d-%s.apps.googleusercontent.com" %
       (R.randrange(10**11, 10**12), draw(B36, 32)))
    lk("public_id", "posthog_project_key", "posthog.init('phc_%s', {api_host: 'https://eu.posthog.com'})" % draw(AN, 43))
    lk("public_id", "aws_arn", "arn:aws:iam::%d:role/deploy-%s" % (R.randrange(10**11, 10**12), draw(LO, 6)))
    lk("public_id", "aws_account", "AWS_ACCOUNT_ID=%d\nAWS_REGION=eu-west-1" % R.randrange(10**11, 10**12))
    lk("public_id", "oci_ocid", "tenancy=ocid1.tenancy.oc1..aaaaaaaa%s" % draw(B36, 52))
    lk("public_id", "azure_resource_id", "/subscriptions/%s/resourceGroups/web/providers/Microsoft.Web/sites/shop" %
       uuid())
    lk("public_id", "recaptcha_site", "data-sitekey=\"6Lc%s\"" % draw(URLSAFE, 37))
    lk("public_id", "mapbox_public", "mapboxgl.accessToken = 'pk.eyJ1IjoiYWNtZSIsImEiOiJjbDB%s';" % draw(AN, 20))
    lk("public_id", "supabase_publishable", "SUPABASE_PUBLISHABLE_KEY=sb_publishable_%s" % draw(URLSAFE, 30))
    lk("public_id", "twilio_sid", "TWILIO_ACCOUNT_SID=AC%s" % hexd(32))
    lk("public_id", "slack_ids", "channel C0%s user U0%s team T0%s" % (draw(UP + DG, 9), draw(UP + DG, 9),
                                                                        draw(UP + DG, 9)))
    lk("public_id", "youtube_id", "https://www.youtube.com/watch?v=%s&list=PL%s" % (draw(URLSAFE, 11),
                                                                                    draw(URLSAFE, 32)))
    lk("public_id", "gcs_path", "gs://acme-prod-backups/%s/%s.tar.zst" % (hexd(12), draw(B36, 20)))
    lk("public_id", "s3_key", "s3://acme-logs/AWSLogs/%d/elasticloadbalancing/%s.log.gz" %
       (R.randrange(10**11, 10**12), draw(AN, 40)))
    lk("public_id", "ulid", "order %s shipped" % draw("0123456789ABCDEFGHJKMNPQRSTVWXYZ", 26))
    lk("public_id", "nanoid", "const id = \"%s\" // nanoid" % draw(URLSAFE, 21))
    lk("public_id", "isbn_list", "ISBN 978-3-16-148410-0, ISBN 978-0-306-40615-7")
    lk("public_id", "tx_hash", "tx 0x%s confirmed in block 19234567" % hexd(64))
    lk("public_id", "btc_address", "send to bc1q%s" % draw("qpzry9x8gf2tvdw0s3jn54khce6mua7l", 38))
    lk("public_id", "xpub", "watch-only: xpub6C%s" % draw(B58, 105))
    # Ordinary text with credential words and no credential
    for text in ["Forgot your password? Click the link below to reset it.",
                 "The token bucket refills at 10 requests per second.",
                 "Passwort vergessen? Klicken Sie auf „Passwort zurücksetzen“.",
                 "Le mot de passe doit contenir au moins 12 caractères.",
                 "La contraseña caduca cada 90 días.", "パスワードを忘れた場合は管理者に連絡してください。",
                 "Пароль должен содержать не менее 8 символов.", "密码长度至少为8位。",
                 "비밀번호를 잊으셨나요?", "Şifrenizi kimseyle paylaşmayın.",
                 "password: required, minimum 12 characters", "--password-file PATH   read the password from PATH",
                 "-p, --password[=name]  Password to use when connecting to server.",
                 "PASSWORD_MIN_LENGTH=12\nPASSWORD_MAX_AGE=90", "token_type: bearer\nexpires_in: 3600",
                 "api_key_header: X-Api-Key", "auth: basic", "secret_name: orders-db-credentials",
                 "the key to the cabinet is in the drawer", "Keynote: Secrets of scalable systems",
                 "The password field is now masked in logs (#4211).",
                 "enable_password_auth = false\npassword_hash_algorithm = argon2id",
                 "user=app password= host=db", "PASS=ok FAIL=0 SKIP=2", "pass@k = 0.73 on HumanEval",
                 "sk-learn 1.4.2 installed", "test_parse_header_with_value_1234 PASSED",
                 "Use the 'Bearer' scheme for the Authorization header.",
                 "ssh-keygen -t ed25519 -C \"ana@laptop\"", "openssl rand -base64 32 > key.txt",
                 "wifi: Office-Guest (no password, captive portal)",
                 "The passcode is printed on the back of the device."]:
        lk("prose", "ordinary", text)


def main():
    providers()
    syntaxes()
    prose()
    extraction()
    lookalikes()
    write_rows(sys.argv[1] + "/secrets.tsv", SECRETS)
    write_rows(sys.argv[1] + "/lookalikes.tsv", LOOKALIKES)


if __name__ == "__main__":
    main()
