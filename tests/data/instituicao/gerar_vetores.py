#!/usr/bin/env python3
"""Known-answer vectors for the institution-key formats, computed with the
`cryptography` package and the standard library, independently of the C++
code. Run once; the output (vetores.json) is committed and the tests read it.
Not needed to run the tests."""
import base64, hashlib, hmac, json, os, unicodedata, uuid
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.asymmetric.x25519 import X25519PrivateKey, X25519PublicKey
from cryptography.hazmat.primitives.kdf.hkdf import HKDF
from cryptography.hazmat.primitives.kdf.scrypt import Scrypt
from cryptography.hazmat.primitives import hashes, serialization

def raw_pub(k):
    return k.public_key().public_bytes(serialization.Encoding.Raw, serialization.PublicFormat.Raw)

def raw_priv(k):
    return k.private_bytes(serialization.Encoding.Raw, serialization.PrivateFormat.Raw,
                           serialization.NoEncryption())

H = lambda b: b.hex()
v = {}

# K1 container: "VTRM" 0x01 nonce(12) AES-256-GCM(ct+tag), no AAD.
k1 = bytes(range(32))
conts = []
for plain in [b"", b"nome;sessao;pontos\nAna;1;42\n", "Jo\u00e3o \u00e7\u00e3\u00f5".encode()]:
    nonce = os.urandom(12)
    cont = b"VTRM\x01" + nonce + AESGCM(k1).encrypt(nonce, plain, None)
    conts.append({"plain": H(plain), "nonce": H(nonce), "container": H(cont)})
v["k1_container"] = {"k1": H(k1), "casos": conts}

# Sealed envelope: "VTRM" 0x02 epk(32) nonce(12) AES-GCM under
# HKDF-SHA256(shared, salt=None, info="veltramond-mini-csv-v2"|epk|pub).
dest = X25519PrivateKey.generate()
pub = raw_pub(dest)
envs = []
for plain in [b"", b"participante;U\nP01;0.93\n"]:
    eph = X25519PrivateKey.generate()
    epk = raw_pub(eph)
    shared = eph.exchange(X25519PublicKey.from_public_bytes(pub))
    key = HKDF(hashes.SHA256(), 32, None, b"veltramond-mini-csv-v2" + epk + pub).derive(shared)
    nonce = os.urandom(12)
    env = b"VTRM\x02" + epk + nonce + AESGCM(key).encrypt(nonce, plain, None)
    envs.append({"plain": H(plain), "eph_priv": H(raw_priv(eph)), "nonce": H(nonce), "envelope": H(env)})
v["envelope"] = {"priv": H(raw_priv(dest)), "pub": H(pub), "casos": envs}

# RFC 7748 section 6.1 X25519 test vector (Alice's key pair).
v["x25519_rfc7748"] = {
    "priv": "77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a",
    "pub": "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a",
}

# Blind index: HMAC-SHA256(K1, UTF-8(NFC(text).strip())).
idx = []
for t in ["Ana", "ANA", " Ana\t", "Jose\u0301", "Jos\u00e9", "   ", "\u00a0Ana\u001f", "Ana\u200b", "\ufeffAna",
          " \ufeff Ana"]:
    norm = unicodedata.normalize("NFC", t).strip()
    idx.append({"texto": t, "normalizado": norm, "indice": hmac.new(k1, norm.encode(), hashlib.sha256).hexdigest()})
v["indice_cego"] = {"k1": H(k1), "casos": idx}

# Recovery-code normalisation and the v4 backup blob.
def norm_codigo(s):
    return "".join(c for c in s if not c.isspace()).replace("-", "").upper()

codigo = "ABCD-EFGH-IJKL-MNOP-QRST-UVWX-YZ23-4567"
v["normalizar_codigo"] = [
    {"digitado": d, "normalizado": norm_codigo(d)}
    for d in [codigo, codigo.lower(), " abcd efgh\tijkl\nmnop qrst-uvwx yz23 4567 ",
              "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567", "stra\u00dfe-x", "\ufeff" + codigo]
]
blobs = []
for (n, r, p) in [(32768, 8, 1), (16384, 8, 1)]:
    salt = os.urandom(16)
    nonce = os.urandom(12)
    kek = Scrypt(salt=salt, length=32, n=n, r=r, p=p).derive(norm_codigo(codigo).encode())
    payload = nonce + AESGCM(kek).encrypt(nonce, k1, None)
    blob = "v4:scrypt:%d:%d:%d:%s:%s" % (n, r, p, base64.b64encode(salt).decode(), base64.b64encode(payload).decode())
    blobs.append({"n": n, "r": r, "p": p, "salt": H(salt), "nonce": H(nonce), "blob": blob})
v["blob_v4"] = {"k1": H(k1), "codigo": codigo, "casos": blobs}

# Responsible Professor's hash text: PBKDF2-HMAC-SHA256 over the salt's hex text.
pb = []
for senha, salt, iters in [("segredo", "00112233445566778899aabbccddeeff", 200000),
                           ("Sen\u00e7a:com:dois-pontos", "ffeeddccbbaa99887766554433221100", 1000)]:
    dig = hashlib.pbkdf2_hmac("sha256", senha.encode(), salt.encode(), iters, 32).hex()
    pb.append({"senha": senha, "hash": "pbkdf2:sha256:%d:%s:%s" % (iters, salt, dig)})
v["pbkdf2"] = pb
# A count above what a stored hash may ask for (5 000 000): right digest, refused.
senha, salt, iters = "segredo", "0123456789abcdef0123456789abcdef", 5000001
dig = hashlib.pbkdf2_hmac("sha256", senha.encode(), salt.encode(), iters, 32).hex()
v["pbkdf2_contagem_alta"] = {"senha": senha, "hash": "pbkdf2:sha256:%d:%s:%s" % (iters, salt, dig)}
v["legado_sha256"] = {"senha": "antiga", "hash": hashlib.sha256(b"antiga").hexdigest()}

# Fingerprint: SHA-256 of the two hardware parts joined by ":".
v["fingerprint"] = [
    {"partes": ps, "fp": hashlib.sha256(":".join(ps).encode()).hexdigest()}
    for ps in [["4C4C4544-0052-3510-8057-B4C04F4E4D32", "BFEBFBFF000906EA"], ["", "BFEBFBFF000906EA"], ["abc", ""]]
]

# Machine identifier: UUID v5 of the hardware identity part under the fixed namespace.
NS = uuid.UUID("f7bef5f0-82cd-4914-81a9-f86a134f5f37")
v["machine_id"] = {"ns": str(NS), "casos": [
    {"hw": hw, "id": str(uuid.uuid5(NS, hw))}
    for hw in ["4c4c4544-0052-3510-8057-b4c04f4e4d32", "MB-SERIAL-X1"]
]}

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "vetores.json"), "w") as f:
    json.dump(v, f, indent=2, ensure_ascii=False)
    f.write("\n")
